#!/usr/bin/env bash
# Runs the whole CTest suite N times (default 5) at -j $(nproc) while a busy
# loop per core keeps the machine loaded, and prints each failing test with
# its failure message per run, then a summary. A developer's tool for finding
# tests that depend on the machine's speed; CI does not run it.
#
#   bash tests/stress.sh [N]        (from the repository, after a build)
#   BUILD_DIR=... BUSY=... CTEST_ARGS="-R e2e" bash tests/stress.sh 3
#
# BUSY is the number of busy loops (default one per core).
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD_DIR:-build}
cores=$(nproc)
busy=${BUSY:-$cores}
[ -f "$build/CTestTestfile.cmake" ] || { echo "stress: no tests in $build (build first)" >&2; exit 2; }

logs=$(mktemp -d "${TMPDIR:-/tmp}/stress.XXXXXX")
total_failed=0
busy_pids=()
stop_busy() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
  busy_pids=()
}
# The logs stay when a run failed, for the whole output of each test.
trap 'stop_busy; [ "$total_failed" -gt 0 ] || rm -rf "$logs"' EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$busy"); do
  bash -c 'while :; do :; done' &
  busy_pids+=($!)
done
echo "stress: $runs runs of the suite at -j $cores with $busy busy loops (logs in $logs while it runs)"

# The failure message of each failed test in a JUnit report: the assertion
# lines of a unit test, the last error line of a script, else the output's tail.
failures_of() {
  python3 - "$1" "$2" <<'EOF'
import re, sys, xml.etree.ElementTree as ET
# CTest's own verdict per test ("Failed", "Timeout", "Exception" ...).
verdicts = dict(re.findall(r"Test +#\d+: (\S+) \.+\*+(\w+)", open(sys.argv[2], errors="replace").read()))
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") not in ("fail", "failed", "error"):
        continue
    out = case.findtext("system-out") or ""
    lines = [l for l in out.splitlines() if l.strip()]
    picked = []
    for i, line in enumerate(lines):
        if re.search(r": Failure$", line):
            picked.extend(lines[i:i + 4])
        elif re.match(r"(FAIL |\w+Error|\w+Exception)", line):
            picked.append(line)
    verdict = verdicts.get(case.get("name"), "Failed")
    if verdict == "Timeout":
        picked.append("ended by CTest: over the test's time limit")
    if not picked:
        picked = lines[-5:] or ["(no output)"]
    print(f"  FAIL {case.get('name')} ({verdict}, {float(case.get('time', 0)):.1f} s)")
    for line in picked[:12]:
        print("       " + line[:300])
EOF
}

declare -A failed_count=()
for run in $(seq "$runs"); do
  start=$(date +%s)
  junit="$logs/run$run.xml"
  (cd "$build" && ctest -j "$cores" --timeout 300 --output-junit "$junit" ${CTEST_ARGS:-} >"$logs/run$run.log" 2>&1)
  took=$(( $(date +%s) - start ))
  load=$(cut -d' ' -f1 /proc/loadavg)
  summary=$(grep -E "tests passed, [0-9]+ tests failed" "$logs/run$run.log" || echo "no summary")
  echo "run $run: $summary (${took} s, load $load)"
  if [ "$summary" = "no summary" ]; then
    # No test ran (say, a regex that matched none): a run that proved nothing.
    tail -20 "$logs/run$run.log"
    total_failed=$(( total_failed + 1 ))
  elif [ -f "$junit" ]; then
    failures_of "$junit" "$logs/run$run.log"
    while read -r name; do
      [ -n "$name" ] || continue
      failed_count[$name]=$(( ${failed_count[$name]:-0} + 1 ))
      total_failed=$(( total_failed + 1 ))
    done < <(python3 -c '
import sys, xml.etree.ElementTree as ET
for c in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if c.get("status") in ("fail", "failed", "error"): print(c.get("name"))' "$junit")
  else
    tail -20 "$logs/run$run.log"
    total_failed=$(( total_failed + 1 ))
  fi
done

echo "summary: $runs runs, $total_failed failures"
[ "$total_failed" -eq 0 ] || echo "logs: $logs"
for name in "${!failed_count[@]}"; do
  echo "  $name failed in ${failed_count[$name]} of $runs runs"
done
[ "$total_failed" -eq 0 ]
