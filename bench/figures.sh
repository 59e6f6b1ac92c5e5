# shellcheck shell=bash
# The start-up benchmark's (bench/startup.sh) arithmetic, its goals, and
# what tells its programs apart, here rather than inline so that
# tests/machinery_test.sh can feed them known figures and programs.

# ratio A B: A over B, to two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# microseconds NANOSECONDS: to the nearest microsecond.
microseconds() { awk -v n="$1" 'BEGIN { printf "%.0f", n / 1000 }'; }

# misses NAME BYTES ALLOCATIONS WALL INSTRUCTIONS TRUE_INSTRUCTIONS: the
# goals that a program's figures miss, one a line. NAME is floor, tarball
# or deb; WALL its mean wall time over the floor's (as ratio prints it),
# or - where wall time is not judged; TRUE_INSTRUCTIONS those of
# /bin/true. The floor is what the others are measured by, and has no goal
# of its own.
misses() {
  local name=$1 bytes=$2 allocations=$3 wall=$4 instructions=$5 true_instructions=$6
  [ "$name" != floor ] || return 0
  [ "$allocations" = 0 ] || echo "heap allocations"
  if [ "$name" = tarball ]; then
    if [ "$wall" != - ] && awk -v r="$wall" 'BEGIN { exit !(r > 1.2) }'; then
      echo "more than 1.2 times the floor's wall time"
    fi
    [ "$bytes" -le 65536 ] || echo "more than 64 KiB"
  elif awk -v a="$instructions" -v b="$true_instructions" 'BEGIN { exit !(a > 1.05 * b) }'; then
    echo "more than 1.05 times /bin/true's instructions ($true_instructions)"
  fi
  return 0
}

# The most bytes that qhint.com may have, 8 KB: the goal here, and the
# limit that the dos suite (tests/dos_test.sh, its size group) holds the
# program to.
qhint_com_limit=8192

# dos_misses BYTES: the goal that qhint.com's size misses, if it does.
dos_misses() { [ "$1" -le "$qhint_com_limit" ] || echo "more than 8 KB"; }

# dos_room BYTES: qhint.com's size, its limit and the room it leaves (less
# than 0 past the limit), as the benchmark and the dos suite print them.
dos_room() { echo "$1 bytes, limit $qhint_com_limit, room $((qhint_com_limit - $1))"; }

# make_floor OUTPUT SCREEN: the floor, x86_64 code that writes exactly the
# bytes of the file SCREEN in one write(2), then calls exit_group(2).
make_floor() {
  local screen
  screen=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  cat >"$1.S" <<ASM
  .globl _start
_start:
  mov \$1, %eax
  mov \$1, %edi
  lea text(%rip), %rsi
  mov \$(end - text), %edx
  syscall
  mov \$231, %eax
  xor %edi, %edi
  syscall
text:
  .incbin "$screen"
end:
ASM
  cc -nostdlib -static -no-pie -s -o "$1" "$1.S"
}

# clean COMMAND...: COMMAND in an empty environment but for a PATH of the
# system's programs.
clean() { env -i PATH=/usr/bin:/bin "$@"; }

# system_calls LOG OUTPUT PROGRAM TOPIC: how many system calls PROGRAM
# TOPIC makes in an empty environment, its output on /dev/null (OUTPUT
# null) or on a terminal (script's); strace's log of them in LOG.
system_calls() {
  local log=$1
  if [ "$2" = null ]; then
    clean strace -qq -o "$log" "$3" "$4" >/dev/null
  else
    script -qec "$(printf '%q ' env -i strace -qq -o "$log" "$3" "$4")" /dev/null \
      </dev/null >/dev/null
  fi
  grep -vc '^+++' "$log"
}

# program_is KIND PROGRAM TOPIC LOG: PROGRAM is what the benchmark takes it
# for. The floor makes its three system calls and no other (execve, write,
# exit_group); the tarball's is statically linked (no ELF interpreter) and
# so not the floor, which makes more; the .deb's is dynamically linked.
program_is() {
  local kind=$1 program=$2 topic=$3 log=$4 interpreter=no calls
  readelf -lW "$program" 2>/dev/null | grep -q 'Requesting program interpreter' && interpreter=yes
  calls=$(system_calls "$log" null "$program" "$topic") || return 1
  case $kind in
    floor)
      [ "$interpreter" = no ] && [ "$calls" -eq 3 ] &&
        [ "$(sed -n 's/^\([a-z_]*\)(.*/\1/p' "$log" | paste -sd' ')" = "execve write exit_group" ]
      ;;
    static) [ "$interpreter" = no ] && [ "$calls" -gt 3 ] ;;
    dynamic) [ "$interpreter" = yes ] ;;
    *) return 1 ;;
  esac
}

# verdict MISSED: the benchmark's last line, and its status: 0 when no
# goal is missed (MISSED is 0), 1 when one is.
verdict() {
  if [ "$1" -eq 0 ]; then
    echo "All goals met."
  else
    echo "Some goals missed."
    return 1
  fi
}

# output_of OUTPUT PROGRAM TOPIC: the bytes that PROGRAM TOPIC writes in
# an empty environment, on a file (OUTPUT null) or on a terminal (pty: as
# script's pseudo-terminal passes them on, each line feed a CR LF).
output_of() {
  if [ "$1" = null ]; then
    clean "$2" "$3"
  else
    script -qec "$(printf '%q ' env -i "$2" "$3")" /dev/null </dev/null
  fi
}

# floor_writes OUTPUT FLOOR PROGRAM TOPIC: FLOOR writes on OUTPUT (null
# or pty) exactly the bytes that PROGRAM TOPIC writes there.
floor_writes() {
  local floor program
  floor=$(output_of "$1" "$2" "$4" | od -An -tx1 -v) || return 1
  program=$(output_of "$1" "$3" "$4" | od -An -tx1 -v) || return 1
  [ -n "$program" ] && [ "$floor" = "$program" ]
}

# spawns_each LOG INTERLEAVE ROUNDS OUTPUT TOPIC PROGRAM...: INTERLEAVE,
# run for ROUNDS rounds under strace (its log in LOG), starts each PROGRAM
# ROUNDS times, and nothing else.
spawns_each() {
  local log=$1 interleave=$2 rounds=$3 output=$4 topic=$5 started round
  shift 5
  strace -f -qq -e trace=execve -o "$log" "$interleave" "$rounds" "$output" \
    "$topic" "$@" >/dev/null || return 1
  # Every execve that succeeded but the first, INTERLEAVE's own.
  cmp -s <(sed -n 's/^[0-9]* *execve("\([^"]*\)",.* = 0$/\1/p' "$log" | tail -n +2 | sort) \
    <(for started; do
      for ((round = 0; round < rounds; round++)); do echo "$started"; done
    done | sort)
}

# table_faults TABLE: what is unsound in the benchmark's table (its rows,
# as bench/startup.sh prints them: output program bytes us wall
# instructions allocs faults calls), one a line: a row missing, each
# output (null, pty) having one for each program (floor, tarball, deb),
# and no other; a figure that is no number; a wall time over the floor's
# that is not the row's us over its floor's us, within the rounding of
# the three.
table_faults() {
  awk '
    BEGIN {
      split("null pty", outputs, " ")
      split("floor tarball deb", programs, " ")
      for (o = 1; o <= 2; o++) for (p = 1; p <= 3; p++) wanted[outputs[o] " " programs[p]] = 1
    }
    {
      key = $1 " " $2
      if (!(key in wanted)) { print "a row of no output and program measured: " $0; next }
      if (key in us) print "two rows of " key
      us[key] = $4; wall[key] = $5
      if (NF != 9) { print "not 9 columns: " $0; bad[key] = 1 }
      for (i = 3; i <= NF; i++)
        if ($i !~ /^[0-9]+(\.[0-9]+)?$/) { print "not a number, column " i ": " $0; bad[key] = 1 }
    }
    END {
      for (o = 1; o <= 2; o++) for (p = 1; p <= 3; p++) {
        key = outputs[o] " " programs[p]; floor = outputs[o] " floor"
        if (!(key in us)) { print "no row of " key; continue }
        if (key in bad || !(floor in us) || floor in bad || us[floor] < 1) continue
        lowest = (us[key] - 0.5) / (us[floor] + 0.5) - 0.005
        highest = (us[key] + 0.5) / (us[floor] - 0.5) + 0.005
        if (wall[key] < lowest || wall[key] > highest)
          print "the wall time of " key ", " wall[key] ", is not its us over the floor'"'"'s, " us[key] " / " us[floor]
      }
    }' "$1"
}
