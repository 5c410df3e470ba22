#!/usr/bin/env bash
# Builds the monitor pass benchmark in the program's build folder (as the
# program is built) and runs it on a private X server with a private sound
# server (a null sink and source):
#   bench/monitor_passes/run.sh [passes]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target monitor_passes_bench >/dev/null
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -u 3 display
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work" HOME="$work"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
  -L module-native-protocol-unix -L "module-null-sink sink_name=speaker" \
  -L "module-null-source source_name=mic" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source mic
"$build/bench/monitor_passes/monitor_passes_bench" "${1:-200}"
