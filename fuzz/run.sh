#!/usr/bin/env bash
# Runs each fuzzer for a bounded time from seeds made of the topic keys and
# the fun words; exits non-zero on the first finding.
#
#   fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../tests/usage.sh"
usage_unless 1 2 "$@"
build=$1
seconds=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/seeds"
n=0
while IFS= read -r word; do
  printf '%s' "$word" >"$work/seeds/$n"
  printf ' %s\tnext' "$word" >"$work/seeds/$n-line"
  n=$((n + 1))
done < <("$build/qhint_list_topics"; "$build/qhint_list_topics" --fun-words)

# The fuzzers run side by side: each is bounded by its time, not its work.
fuzzers=(run_fuzzer command_line_fuzzer)
pids=()
for fuzzer in "${fuzzers[@]}"; do
  mkdir "$work/$fuzzer"
  # Findings go to the work folder; new inputs to a corpus of its own, so
  # the seeds stay as they are.
  "$build/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/$fuzzer-" "$work/$fuzzer" "$work/seeds" >"$work/$fuzzer.log" 2>&1 &
  pids+=($!)
done
found=0
for i in "${!fuzzers[@]}"; do
  fuzzer=${fuzzers[i]}
  echo "== $fuzzer, $seconds s"
  if ! wait "${pids[i]}"; then
    cat "$work/$fuzzer.log"
    echo "$fuzzer: FOUND A FAILURE"
    found=1
    continue
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$work/$fuzzer.log"
done
exit "$found"
