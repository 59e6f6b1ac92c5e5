#!/usr/bin/env bash
# Builds qhint for every Linux machine of the table (cmake/machines.txt),
# or for the ones named, and runs each one's whole suite, under qemu where the
# machine is not this one; then prints what ran where, and notes the
# workflow of each machine that passed in build/ci-ran.txt, so that
# tests/readme.sh does not run it again, and stamps it as passed
# (tests/proven.sh), so that the catalogue of faults does not either.
#
#   tests/every_machine.sh [MACHINE...]     (MACHINE: amd64, arm64, ...)
#
# A machine's build and tests keep some three jobs busy (its tests wait
# on qemu), so the machines run side by side, one for every three of the
# jobs that tests/jobs.sh counts (no more than there are machines), each
# held to its share of them: together they run the count.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
source tests/usage.sh
usage_unless 0 "" "$@"
source tests/jobs.sh || exit
source tests/pool.sh
source tests/proven.sh

machines=("$@")
if [ "${#machines[@]}" -eq 0 ]; then
  source tests/machines.sh
  mapfile -t machines < <(machine_rows | cut -d ' ' -f 1)
fi
jobs=$(((QHINT_JOBS + 2) / 3))
[ "$jobs" -le "${#machines[@]}" ] || jobs=${#machines[@]}
share=$(jobs_share "$jobs")
mkdir -p build

# one MACHINE: its workflow, logged to build/linux-MACHINE.log, and its
# line of the summary in build/linux-MACHINE.result.
one() {
  local preset=linux-$1 start=$SECONDS result tests
  local log=build/$preset.log
  if with_jobs "$share" cmake --workflow --preset "$preset" >"$log" 2>&1; then
    result=passed
  else
    result=FAILED
    echo "== $preset FAILED:"
    tail -40 "$log"
  fi
  tests=$(sed -n 's/^.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 tests, \1 failed/p' "$log")
  printf '%-10s %-7s %-22s %4ss\n' "$1" "$result" "${tests:-no tests run}" \
    "$((SECONDS - start))" | tee "build/$preset.result"
}

failed=()
pool_jobs=$jobs
for machine in "${machines[@]}"; do
  # An earlier run's result is no verdict on this one's.
  rm -f "build/linux-$machine.result"
  echo "== linux-$machine"
  pool_start one "$machine"
done
pool_wait

echo
for machine in "${machines[@]}"; do
  if [ -f "build/linux-$machine.result" ]; then
    cat "build/linux-$machine.result"
  else
    printf '%-10s %s\n' "$machine" "FAILED, with no result"
  fi
  if grep -q ' passed ' "build/linux-$machine.result" 2>/dev/null; then
    proven_mark . "linux-$machine"
    echo "cmake --workflow --preset linux-$machine" >>build/ci-ran.txt
  else
    failed+=("$machine")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed on: ${failed[*]} (the log of each is build/linux-MACHINE.log)"
  exit 1
fi
