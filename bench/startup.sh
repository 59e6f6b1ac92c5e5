#!/usr/bin/env bash
# What it costs to start qhint, against the floor: a program that does
# nothing but write the screen's bytes with one system call and exit, no
# C library, built here for the topic, once for a file (the screen) and
# once for a terminal (the clear and the screen). The tarball's program
# (static, musl where the machine has it) and the .deb's (dynamically
# linked against glibc), both as they are packaged, and the floor run in
# turn, many rounds, each round in a random order (bench/interleave.cc),
# with standard output on /dev/null and on a pseudo-terminal. For each:
# mean wall time as a ratio over the floor's, size, instructions executed
# (callgrind: repeatable on a busy machine), heap allocations (memcheck),
# minor page faults and system calls (strace). Every run gets an empty
# environment, since the dynamic loader's work grows with it. Last, the
# size of the DOS program, which must fit in 8 KB.
#
#   bench/startup.sh [--short] [TOPIC]
#
# prints the figures for TOPIC (lst by default), and which goals they
# miss. --short runs 20 rounds, not 3000 (QHINT_BENCH_ROUNDS sets either),
# and leaves wall time unjudged: over so few rounds it says more of what
# else the machine is doing than of the program; every other goal is a
# count that does not move with the load, and is judged.
#
# Its figures are checked before it prints its verdict: each program is
# the one it names, the floor writes the program's bytes on each output,
# interleave starts each program it times, and the table has every row,
# its ratios the program's time over the floor's (bench/figures.sh). It
# exits 0 when every goal is met, 1 when one is missed, and 2 when its
# figures are unsound; failing to measure ends it non-zero too, with the
# failing command's message. The floor is x86_64 code.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/figures.sh
short=
if [ "${1:-}" = --short ]; then
  short=yes
  shift
fi
topic=${1:-lst}
rounds=${QHINT_BENCH_ROUNDS:-$([ -n "$short" ] && echo 20 || echo 3000)}

bash tests/install-tools.sh bench dos >/dev/null

# A build folder of its own, so that the benchmark leaves the others as
# they are, configured as this machine's linux-* preset is: the packaged
# programs, stripped as the packages hold them.
preset=linux-$(dpkg --print-architecture 2>/dev/null || echo none)
if cmake --list-presets=configure | grep -q "\"$preset\""; then
  cmake --preset "$preset" -B build/bench -DBUILD_TESTING=OFF --no-warn-unused-cli >/dev/null
else
  cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DQHINT_STATIC=ON >/dev/null
fi
cmake --build build/bench --target packaged_files >/dev/null
tarball=build/bench/packaging/static/qhint
deb=build/bench/packaging/qhint
cmake -S . -B build/bench-dos --toolchain cmake/dos-i386.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench-dos --target qhint >/dev/null
c++ -O2 -o build/bench/interleave bench/interleave.cc

# The floor, for a file and for a terminal: exactly the bytes qhint
# writes there, in one write(2), then exit_group(2).
"$tarball" "$topic" >build/bench/screen-null
{ printf '\033[H\033[2J'; cat build/bench/screen-null; } >build/bench/screen-pty
for output in null pty; do
  make_floor build/bench/floor-$output build/bench/screen-$output
done

# Each program is the one its figures are printed for.
for row in "floor build/bench/floor-null" "floor build/bench/floor-pty" \
  "static $tarball" "dynamic $deb"; do
  read -r kind program <<<"$row"
  program_is "$kind" "$program" "$topic" build/bench/strace.log || {
    echo "startup.sh: $program is not the $kind program that it is measured as" >&2
    exit 2
  }
done
# unsound MESSAGE: the figures would not be what they say.
unsound() {
  echo "startup.sh: $1" >&2
  exit 2
}
for output in null pty; do
  for program in "$tarball" "$deb"; do
    floor_writes "$output" build/bench/floor-$output "$program" "$topic" ||
      unsound "the floor for $output writes other bytes than $program $topic"
  done
  spawns_each build/bench/strace.log build/bench/interleave 2 "$output" "$topic" \
    build/bench/floor-$output "$tarball" "$deb" ||
    unsound "interleave does not start each program it is given, once a round"
done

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

echo "qhint start-up, $(date -u +%Y-%m-%d), $(uname -m), $(nproc) cores," \
  "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
echo "topic $topic, $rounds rounds; us: mean wall time in microseconds, wall: over the floor's"
echo
printf '%-8s %-7s %6s %6s %6s %12s %7s %7s %6s\n' output program bytes us wall \
  instructions allocs faults calls

true_instructions=$(instructions /bin/true)
failed=0
: >build/bench/table.txt
miss() { echo "  misses the goal: $1"; failed=1; }
for output in null pty; do
  floor=build/bench/floor-$output
  declare -A wall=() faults=()
  while read -r program nanoseconds fault; do
    wall[$program]=$nanoseconds faults[$program]=$fault
  done < <(build/bench/interleave "$rounds" "$output" "$topic" "$floor" "$tarball" "$deb")
  for row in "floor $floor" "tarball $tarball" "deb $deb"; do
    read -r name program <<<"$row"
    count=$(instructions "$program" "$topic")
    allocs=$(allocations "$program" "$topic")
    r=$(ratio "${wall[$program]}" "${wall[$floor]}")
    bytes=$(stat -c %s "$program")
    printf '%-8s %-7s %6s %6s %6s %12s %7s %7s %6s\n' "$output" "$name" \
      "$bytes" "$(microseconds "${wall[$program]}")" \
      "$r" "$count" "$allocs" "${faults[$program]}" \
      "$(system_calls build/bench/strace.log "$output" "$program" "$topic")" |
      tee -a build/bench/table.txt
    judged=$r
    [ -z "$short" ] || judged=-
    while read -r goal; do miss "$goal"; done < <(misses "$name" "$bytes" "$allocs" "$judged" \
      "$count" "$true_instructions")
  done
done

unsound_rows=$(table_faults build/bench/table.txt)
[ -z "$unsound_rows" ] || unsound "the table is unsound: $unsound_rows"

com_size=$(stat -c %s build/bench-dos/qhint.com)
echo
echo "DOS: qhint.com is $(dos_room "$com_size")"
while read -r goal; do miss "$goal"; done < <(dos_misses "$com_size")

echo
echo "Goals: the tarball's program at most 1.2 times the floor's wall time on"
echo "/dev/null and on a terminal, and at most 64 KiB (65536 bytes); the .deb's"
echo "at most 1.05 times /bin/true's instructions; no heap allocation;"
echo "qhint.com at most 8 KB ($qhint_com_limit bytes)."
[ -z "$short" ] || echo "Wall time is not judged in the short form's $rounds rounds."
verdict "$failed"
