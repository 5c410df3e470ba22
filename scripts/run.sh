#!/usr/bin/env bash
# Builds the program and starts it on the current X display. Without a
# display it says so and serves the front end's preview (the page in a plain
# browser, with the preview standing in for the host) on 127.0.0.1 instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: DISPLAY is not set, so the overlay window cannot open here."
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  echo "Serving the front end's preview at http://127.0.0.1:${port}/index.html (Ctrl+C stops it)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory frontend
fi
bash scripts/build.sh
echo "Starting build/zarvel-vurev on display ${DISPLAY} (log: ${TMPDIR:-/tmp}/zarvel-vurev.log)"
exec build/zarvel-vurev "$@"
