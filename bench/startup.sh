#!/usr/bin/env bash
# What it costs to start qhint, against /bin/true measured in the same run:
# instructions executed (callgrind: repeatable on a busy machine), heap
# allocations (memcheck), peak resident memory (GNU time) and wall time
# (hyperfine), for the default dynamically linked build and the static
# one. Every run gets the same minimal environment, since the dynamic
# loader's work grows with it. /bin/true runs without arguments: given
# one, it sets up its locale in case the argument is --help. Last, the
# size of the DOS program, which must fit in 8 KB.
#
#   bench/startup.sh            prints the figures and checks the goals
set -euo pipefail
cd "$(dirname "$0")/.."

bash tests/install-tools.sh bench dos >/dev/null

# Build folders of its own, so that the benchmark leaves the others as
# they are.
for kind in dynamic static; do
  static_option=OFF
  [ "$kind" = static ] && static_option=ON
  cmake -S . -B "build/bench-$kind" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DQHINT_STATIC="$static_option" >/dev/null
  cmake --build "build/bench-$kind" --target qhint >/dev/null
done
dynamic=build/bench-dynamic/qhint
static=build/bench-static/qhint
cmake -S . -B build/bench-dos --toolchain cmake/dos-i386.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench-dos --target qhint >/dev/null

long=$(printf 'x%.0s' $(seq 120))
topics=("" nebil whale Mizo "$long")
label() { case $1 in "") echo "(none)" ;; "$long") echo "120 bytes" ;; *) echo "$1" ;; esac; }

clean() { env -i PATH=/usr/bin:/bin "$@"; }

# instructions PROGRAM [TOPIC]
instructions() {
  clean valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $4 }'
}

# allocations PROGRAM [TOPIC]
allocations() {
  clean valgrind --tool=memcheck "$@" 2>&1 >/dev/null |
    awk '/total heap usage:/ { gsub(",", "", $5); print $5 }'
}

# peak_kb PROGRAM [TOPIC]: the median of 11 runs, in KiB. Address-space
# randomisation is off for it: with it on, where the C library lands decides
# how many of its pages the kernel maps ahead, and the figure wanders by
# some 100 KiB from run to run.
peak_kb() {
  for _ in $(seq 11); do
    clean setarch -R /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null
  done | sort -n | sed -n 6p
}

# wall_ratio PROGRAM [TOPIC]: mean wall time over /bin/true's, one hyperfine call
wall_ratio() {
  local csv
  csv=$(mktemp)
  local command
  command=$(printf '%q ' "$@")
  clean hyperfine -N --warmup 100 --runs 2000 --export-csv "$csv" \
    /bin/true "$command" >/dev/null 2>&1
  awk -F, 'NR == 2 { t = $2 } NR == 3 { printf "%.2f", $2 / t }' "$csv"
  rm -f "$csv"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

true_instructions=$(instructions /bin/true)
true_allocations=$(allocations /bin/true)
true_peak=$(peak_kb /bin/true)

echo "qhint start-up, $(date -u +%Y-%m-%d), $(uname -m), $(nproc) cores," \
  "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
echo
printf '%-8s %-10s %12s %7s %7s %9s %6s\n' build topic instructions ratio allocs "peak KiB" wall
printf '%-8s %-10s %12s %7s %7s %9s %6s\n' - /bin/true "$true_instructions" 1.000 \
  "$true_allocations" "$true_peak" 1.00

failed=0
for build in dynamic static; do
  binary=${!build}
  goal=1.05
  [ "$build" = static ] && goal=0.40
  for topic in "${topics[@]}"; do
    args=("$binary")
    [ -n "$topic" ] && args+=("$topic")
    count=$(instructions "${args[@]}")
    allocs=$(allocations "${args[@]}")
    peak=$(peak_kb "${args[@]}")
    r=$(ratio "$count" "$true_instructions")
    printf '%-8s %-10s %12s %7s %7s %9s %6s\n' "$build" "$(label "$topic")" \
      "$count" "$r" "$allocs" "$peak" "$(wall_ratio "${args[@]}")"
    if awk -v r="$r" -v g="$goal" 'BEGIN { exit !(r > g) }'; then
      echo "  misses the goal: more than $goal times /bin/true's instructions"
      failed=1
    fi
    if [ "$allocs" != 0 ]; then
      echo "  misses the goal: heap allocations"
      failed=1
    fi
    if [ "$peak" -gt "$true_peak" ]; then
      echo "  misses the goal: more peak memory than /bin/true"
      failed=1
    fi
  done
done

com_size=$(stat -c %s build/bench-dos/qhint.com)
echo
echo "DOS: qhint.com is $com_size bytes"
if [ "$com_size" -gt 8192 ]; then
  echo "  misses the goal: more than 8 KB"
  failed=1
fi

echo
echo "Goals: dynamic at most 1.05x /bin/true's instructions, static at most"
echo "0.40x; no heap allocation; peak memory no more than /bin/true's;"
echo "qhint.com at most 8 KB (8192 bytes)."
if [ "$failed" -eq 0 ]; then echo "All goals met."; else echo "Some goals missed."; fi
exit "$failed"
