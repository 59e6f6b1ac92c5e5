#!/usr/bin/env bash
# What it costs to start qhint, against /bin/true measured in the same run
# and against an empty program, the floor: instructions executed
# (callgrind: repeatable on a busy machine), heap allocations (memcheck),
# peak resident memory (GNU time, interleaved runs) and wall time
# (hyperfine), for the default dynamically linked build and the static
# one. Every run gets the same minimal environment, since the dynamic
# loader's work grows with it. /bin/true runs without arguments: given
# one, it sets up its locale in case the argument is --help. Last, the
# size of the DOS program, which must fit in 8 KB.
#
#   bench/startup.sh            prints the figures, and which goals they miss
#
# It fails only when it cannot measure: a missed goal is a figure to read,
# not a test to fail, and peak memory and wall time move with whatever
# else the machine is doing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tests/install-tools.sh bench dos >/dev/null

# A build folder of its own, so that the benchmark leaves the others as
# they are: the dynamically linked program and, beside it, the static one.
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DQHINT_STATIC=ON >/dev/null
cmake --build build/bench --target qhint qhint_static >/dev/null
dynamic=build/bench/qhint
static=build/bench/static/qhint
cmake -S . -B build/bench-dos --toolchain cmake/dos-i386.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench-dos --target qhint >/dev/null

# The floor: a program that does nothing, built by the same compiler with
# the same flags and linked the same two ways. What qhint costs above it
# is qhint's own; what it costs below /bin/true is the loader's and the C
# library's, which depend on the machine.
echo 'int main() { return 0; }' >build/bench/empty.cc
flags=(-O2 -fno-rtti -fno-exceptions -Wl,--as-needed -Wl,-z,relro)
c++ "${flags[@]}" -o build/bench/empty build/bench/empty.cc
c++ "${flags[@]}" -static -o build/bench/empty-static build/bench/empty.cc
empty=build/bench/empty
empty_static=build/bench/empty-static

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

# Peak resident memory, in KiB, of every program of the table, from 51
# rounds in which each runs once in turn, so that whatever the machine is
# doing weighs on them all alike; the median of each. Address-space
# randomisation is off: with it on, where the C library lands decides how
# many of its pages the kernel maps ahead, and the figure wanders by some
# 100 KiB from run to run.
declare -A peak
measure_peaks() {
  local -a runs=("$@") samples
  local round i
  for ((round = 0; round < 51; round++)); do
    for ((i = 0; i < ${#runs[@]}; i++)); do
      # shellcheck disable=SC2086 # each run is a program and its topic
      samples[i]+="$(clean setarch -R /usr/bin/time -f '%M' ${runs[i]} 2>&1 >/dev/null) "
    done
  done
  for ((i = 0; i < ${#runs[@]}; i++)); do
    peak[${runs[i]}]=$(tr ' ' '\n' <<<"${samples[i]}" | sed '/^$/d' | sort -n | sed -n 26p)
  done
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

# The rows of the table: build, topic, and the command (a program and
# its topic, which holds no blank).
rows=("- /bin/true /bin/true" "dynamic (empty) $empty" "static (empty) $empty_static")
for build in dynamic static; do
  for topic in "${topics[@]}"; do
    rows+=("$build $(label "$topic" | tr ' ' '_') ${!build} $topic")
  done
done
runs=()
for row in "${rows[@]}"; do
  read -r _ _ command <<<"$row"
  runs+=("$command")
done
measure_peaks "${runs[@]}"

true_instructions=$(instructions /bin/true)
true_peak=${peak[/bin/true]}

echo "qhint start-up, $(date -u +%Y-%m-%d), $(uname -m), $(nproc) cores," \
  "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
echo
printf '%-8s %-10s %12s %7s %7s %9s %6s\n' build topic instructions ratio allocs "peak KiB" wall

failed=0
for row in "${rows[@]}"; do
  read -r build topic command <<<"$row"
  # shellcheck disable=SC2086 # a program and its topic
  set -- $command
  count=$(instructions "$@")
  allocs=$(allocations "$@")
  r=$(ratio "$count" "$true_instructions")
  wall=1.00
  [ "$1" = /bin/true ] || wall=$(wall_ratio "$@")
  printf '%-8s %-10s %12s %7s %7s %9s %6s\n' "$build" "${topic//_/ }" \
    "$count" "$r" "$allocs" "${peak[$command]}" "$wall"
  # The goals are qhint's; the others are the yardsticks.
  [[ $1 == */qhint ]] || continue
  goal=1.05
  [ "$build" = static ] && goal=0.40
  if awk -v r="$r" -v g="$goal" 'BEGIN { exit !(r > g) }'; then
    echo "  misses the goal: more than $goal times /bin/true's instructions"
    failed=1
  fi
  if [ "$allocs" != 0 ]; then
    echo "  misses the goal: heap allocations"
    failed=1
  fi
  if [ "${peak[$command]}" -gt "$true_peak" ]; then
    echo "  misses the goal: more peak memory than /bin/true"
    failed=1
  fi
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
