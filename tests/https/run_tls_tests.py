"""Runs the HTTPS test binary against local servers: a trusted HTTPS server,
a "stranger" whose certificate comes from an unknown authority, and a plain
HTTP server. The binary learns their addresses from ZARVEL_TEST_HTTPS,
ZARVEL_TEST_HTTPS_STRANGER and ZARVEL_TEST_HTTP, and the test authority
reaches the HTTP client the standard way: CURL_CA_BUNDLE.

usage: run_tls_tests.py PATH/TO/https_tests [gtest arguments]
"""
import os
import subprocess
import sys

import feed_server


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    authority = feed_server.TestAuthority()
    try:
        with feed_server.FeedServer(authority.cert, authority.key) as trusted, \
                feed_server.FeedServer(authority.stranger_cert, authority.stranger_key) as stranger, \
                feed_server.FeedServer() as plain:
            env = {k: v for k, v in os.environ.items()
                   if k not in ("SSL_CERT_FILE", "SSL_CERT_DIR") and not k.lower().endswith("_proxy")}
            env.update(CURL_CA_BUNDLE=authority.ca, ZARVEL_TEST_HTTPS=trusted.url,
                       ZARVEL_TEST_HTTPS_STRANGER=stranger.url, ZARVEL_TEST_HTTP=plain.url)
            code = subprocess.run([sys.argv[1], *sys.argv[2:]], env=env).returncode
            if plain.requests:
                print(f"FAIL the plain HTTP server was asked for {plain.paths_requested()}")
                code = code or 1
            return code
    finally:
        authority.cleanup()


if __name__ == "__main__":
    sys.exit(main())
