"""A local HTTPS server on 127.0.0.1 for the tests of the update download and
the update feed, with a certificate authority of its own made at test time.

`TestAuthority` makes, with the openssl command, a throw-away certificate
authority and a server certificate for 127.0.0.1 signed by it; the program
under test trusts that authority only through CURL_CA_BUNDLE in its
environment. A second authority that nobody trusts signs the certificate of
a "stranger" server, whose connections must be refused.

`FeedServer` answers these paths:
  /program/N     a Linux program of N bytes (`program_bytes(N)`)
  /status/N      that status, with a small HTML page
  /gzip/N        the program of N bytes gzip-encoded on the wire, whatever
                 the request's Accept-Encoding
  /cut/N         announces N bytes of the program, sends a third and closes
  /redirect?to=U a 302 to U
and any path added with `serve(path, bytes, content_type)`. Every request is
recorded (path and headers) in `requests`.

Nothing here waits a fixed time: the servers answer on threads of their own
until `close()`.
"""
import gzip
import http.server
import os
import shutil
import ssl
import subprocess
import tempfile
import threading
import urllib.parse

PROGRAM_MAGIC = b"\x7fELF"
_FILLER = b"zarvel"


def program_bytes(size):
    """What /program/N serves: the ELF magic, then "zarvel" repeated, N bytes in all."""
    body = PROGRAM_MAGIC + (_FILLER * (size // len(_FILLER) + 1))
    return body[:size]


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class TestAuthority:
    """Test-only certificates in a temporary folder: `ca` (the trusted
    authority's certificate), `cert`/`key` (127.0.0.1, signed by it) and
    `stranger_cert`/`stranger_key` (127.0.0.1, signed by an authority that
    is trusted nowhere)."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zarvel-test-ca-")
        self.ca, ca_key = self._authority("trusted", "zarvel notch test-only CA")
        self.cert, self.key = self._server("server", self.ca, ca_key)
        stranger_ca, stranger_ca_key = self._authority("stranger-ca", "zarvel notch unknown test CA")
        self.stranger_cert, self.stranger_key = self._server("stranger", stranger_ca, stranger_ca_key)

    def _authority(self, name, subject):
        cert, key = f"{name}.pem", f"{name}.key"
        _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", key, "-out", cert, "-days", "2", "-subj", f"/CN={subject}",
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=self.folder)
        return os.path.join(self.folder, cert), os.path.join(self.folder, key)

    def _server(self, name, ca_cert, ca_key):
        cert, key, request, extensions = f"{name}.pem", f"{name}.key", f"{name}.csr", f"{name}.ext"
        _openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", key, "-out", request, "-subj", "/CN=127.0.0.1", cwd=self.folder)
        with open(os.path.join(self.folder, extensions), "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                    "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
        _openssl("x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
                 "-out", cert, "-days", "2", "-extfile", extensions, cwd=self.folder)
        return os.path.join(self.folder, cert), os.path.join(self.folder, key)

    def cleanup(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):  # quiet: the tests report what matters
        pass

    def do_GET(self):
        server = self.server.owner
        with server.lock:
            server.requests.append({"path": self.path, "headers": dict(self.headers.items())})
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        if url.path in server.files:
            body, content_type = server.files[url.path]
            return self._send(200, body, {"Content-Type": content_type})
        if len(parts) == 2 and parts[1].isdigit():
            kind, number = parts[0], int(parts[1])
            if kind == "program":
                return self._send(200, program_bytes(number))
            if kind == "status":
                return self._send(number, b"<html>no such file</html>", {"Content-Type": "text/html"})
            if kind == "gzip":
                return self._send(200, gzip.compress(program_bytes(number)), {"Content-Encoding": "gzip"})
            if kind == "cut":
                return self._cut(program_bytes(number))
        if parts == ["redirect"]:
            target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
            return self._send(302, b"", {"Location": target})
        self._send(404, b"<html>unknown path</html>", {"Content-Type": "text/html"})

    def _send(self, status, body, headers=None):
        self.send_response(status)
        headers = dict(headers or {})
        headers.setdefault("Content-Type", "application/octet-stream")
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _cut(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 3])
        self.wfile.flush()
        self.close_connection = True
        # The TLS session ends without its closing message, as a dropped
        # connection does.
        self.connection.shutdown(2)


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


class FeedServer:
    """One server on 127.0.0.1 (a free port): HTTPS with `cert`/`key`, or
    plain HTTP without them. Use as a context manager."""

    def __init__(self, cert=None, key=None):
        self.cert, self.key = cert, key
        self.files = {}
        self.requests = []
        self.lock = threading.Lock()

    def __enter__(self):
        self.httpd = _Server(("127.0.0.1", 0), _Handler)
        self.httpd.owner = self
        if self.cert:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(self.cert, self.key)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    @property
    def url(self):
        return f"{'https' if self.cert else 'http'}://127.0.0.1:{self.port}"

    def serve(self, path, body, content_type="application/octet-stream"):
        self.files[path] = (body, content_type)

    def paths_requested(self):
        with self.lock:
            return [r["path"] for r in self.requests]
