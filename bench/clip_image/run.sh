#!/usr/bin/env bash
# Builds the clipboard image benchmark (optimised) and runs it:
#   bench/clip_image/run.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target clip_image_bench >/dev/null
"$build/bench/clip_image/clip_image_bench" "${1:-15}"
