#!/usr/bin/env bash
# Builds qhint for every Linux machine of the table (cmake/machines.txt),
# or for the ones named, and runs each one's whole suite, under qemu where the
# machine is not this one; then prints what ran where.
#
#   tests/every_machine.sh [MACHINE...]     (MACHINE: amd64, arm64, ...)
set -uo pipefail
cd "$(dirname "$0")/.." || exit
source tests/usage.sh
usage_unless 0 "" "$@"

machines=("$@")
if [ "${#machines[@]}" -eq 0 ]; then
  source tests/machines.sh
  mapfile -t machines < <(machine_rows | cut -d ' ' -f 1)
fi

failed=()
summary=()
for machine in "${machines[@]}"; do
  preset=linux-$machine
  log=build/$preset.log
  mkdir -p build
  echo "== $preset"
  start=$(date +%s)
  if cmake --workflow --preset "$preset" >"$log" 2>&1; then
    result=passed
  else
    result=FAILED
    failed+=("$machine")
    tail -40 "$log"
  fi
  tests=$(sed -n 's/^.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 tests, \1 failed/p' "$log")
  summary+=("$(printf '%-10s %-7s %-22s %4ss' "$machine" "$result" "${tests:-no tests run}" \
    "$(($(date +%s) - start))")")
done

echo
printf '%s\n' "${summary[@]}"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed on: ${failed[*]} (the log of each is build/linux-MACHINE.log)"
  exit 1
fi
