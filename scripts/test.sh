#!/usr/bin/env bash
# Every test: installs what is missing, builds, runs the C++ tests (unit and
# end-to-end under Xvfb) through CTest, then the front-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 300)
if [ -f package.json ]; then
  if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --loglevel=error; fi
  npm test
fi
