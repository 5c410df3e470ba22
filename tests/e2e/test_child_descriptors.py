"""Programs the island starts get stdin, stdout and stderr only: a link
opened with open_url (xdg-open) and an app started with launch_app, both
stand-ins first on PATH that list their descriptors, are started while
http_get requests to a local server that holds its answers keep the
program's sockets open; each lists 0, 1 and 2 and nothing of the program's,
and the held requests are answered afterwards, so they were open all along."""
import http.server
import json
import os
import sys
import threading

import harness

SLOW = 8
PROBES = ("xdg-open", "zarvel-fd-probe")

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const answer = (cmd, args) => api.core.invoke(cmd, args).then((reply) => ({ reply }), (e) => ({ error: String(e) }));
  const slow = Array.from({ length: SLOW }, (_, i) => answer('http_get', { url: `${BASE}/slow/${i}` }));
  // Answered once the server holds every slow request.
  await api.core.invoke('http_get', { url: `${BASE}/held` });
  report('started', {
    open_url: await answer('open_url', { url: 'https://example.com/' }),
    launch_app: await answer('launch_app', { target: 'zarvel-fd-probe' }),
  });
  report('slow', { answers: await Promise.all(slow) });
});
"""

# The shell's descriptors, listed by a child so that the listing's own do
# not count; the shell itself holds its script open.
PROBE = """#!/bin/sh
find /proc/$$/fd -mindepth 1 -fprintf "$0.tmp" '%f %l\\n'
mv "$0.tmp" "$0.fds"
"""


class HoldingServer(http.server.ThreadingHTTPServer):
    """Holds every /slow/ request until `release` is set; answers /held once
    it holds all of them."""

    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), HoldingHandler)
        self.held = 0
        self.changed = threading.Condition()
        self.release = threading.Event()


class HoldingHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        server = self.server
        if self.path.startswith("/slow/"):
            with server.changed:
                server.held += 1
                server.changed.notify_all()
            server.release.wait(120)
        elif self.path == "/held":
            with server.changed:
                server.changed.wait_for(lambda: server.held >= SLOW, 120)
        body = self.path.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def descriptors(probe):
    """The probe's descriptors as {number: target}, without its script."""
    with open(probe + ".fds") as f:
        pairs = (line.rstrip("\n").split(" ", 1) for line in f if line.strip())
        return {int(fd): target for fd, target in pairs if target != probe}


def test_started_programs_get_only_the_standard_descriptors(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        bin_dir = os.path.join(session.root, "bin")
        os.mkdir(bin_dir)
        for name in PROBES:
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(PROBE)
            os.chmod(path, 0o755)
        server = HoldingServer()
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"http://127.0.0.1:{server.server_address[1]}"
        script = SCRIPT.replace("SLOW", str(SLOW)).replace("${BASE}", base)
        run = session.start(script, extra_env={"PATH": bin_dir + os.pathsep + os.environ["PATH"]})
        try:
            started = run.wait_message("started")
            # Each child has its descriptors from the moment it started.
            server.release.set()
            assert started["open_url"] == {"reply": None}, started
            assert started["launch_app"] == {"reply": None}, started
            probes = [os.path.join(bin_dir, name) for name in PROBES]
            harness.wait_until(lambda: all(os.path.exists(p + ".fds") for p in probes), 60, "both listings")
            answers = run.wait_message("slow")["answers"]
            assert answers == [{"reply": f"/slow/{i}"} for i in range(SLOW)], answers
            for probe in probes:
                fds = descriptors(probe)
                assert sorted(fds) == [0, 1, 2], f"{os.path.basename(probe)} inherited {json.dumps(fds)}"
        except AssertionError:
            print(run.output_text(), file=sys.stderr)
            raise
        finally:
            server.release.set()
            run.stop()
            server.shutdown()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_started_programs_get_only_the_standard_descriptors]))
