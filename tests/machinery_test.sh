#!/usr/bin/env bash
# The scripts that run the tests and the benchmark, fed cases whose
# verdict is known.
#
#   machinery_test.sh PROGRAM GROUP
#   machinery_test.sh --groups PLATFORM
#
# PROGRAM is the built qhint (dynamically linked), which the benchmark's
# checks take for the .deb's. need: tests/need.sh runs the command when
# its tools are there; a missing tool skips the test, saying which, and
# fails it where every test must run (QHINT_REQUIRE_TOOLS), alone and as
# CTest runs it. every_machine: tests/every_machine.sh, its cmake a
# stand-in, passes when every machine passes and fails, naming it, when
# any one fails. pool: tests/pool.sh runs as many jobs at a time as it is
# told, no more and no fewer, and waits for them all. bench: the arithmetic of bench/figures.sh, each ratio
# and each goal met or missed, from known figures, and each kind of
# program the benchmark times told from the others. lst_named: where the
# program's lst screen is not the one written down, the end-to-end tests
# name the line that differs, its key and the file to edit.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
need           posix  ctest
every_machine  posix
pool           posix
bench          posix  cc readelf strace script
lst_named      posix
'
answer_groups "$@"
usage_unless 2 2 "$@"
program=$1

# expect NAME WANT_STATUS WANT_LINE COMMAND...: COMMAND ends with
# WANT_STATUS and prints a line WANT_LINE (none, when it is empty).
expect() {
  local name=$1 want=$2 line=$3 status
  shift 3
  "$@" >"$work/out" 2>&1
  status=$?
  if [ "$status" -ne "$want" ]; then
    fail "$name: status $status, not $want; it said: $(cat "$work/out")"
  elif [ -n "$line" ] && ! grep -q -x -F -- "$line" "$work/out"; then
    fail "$name: no line '$line'; it said: $(cat "$work/out")"
  else
    pass "$name: status $want${line:+, '$line'}"
  fi
}

test_need() {
  local need=$here/need.sh missing=qhint-no-such-tool
  # Whether every test must run, as CI says it, and as a user's machine
  # does not.
  local required unset
  required=(env QHINT_REQUIRE_TOOLS=1 bash "$need")
  unset=(env -u QHINT_REQUIRE_TOOLS bash "$need")
  expect "tools there: the command runs" 3 "" "${unset[@]}" sh -- sh -c 'exit 3'
  expect "tools there, every test required: the command runs" 3 "" "${required[@]}" sh -- sh -c 'exit 3'
  expect "a tool missing: skipped" 77 "SKIPPED: not installed: $missing" "${unset[@]}" sh "$missing" -- true
  expect "a tool missing, every test required: failed" 1 \
    "FAIL: not installed, and every test must run: $missing" "${required[@]}" sh "$missing" -- true
  expect "a tool missing, no command: skipped" 77 "SKIPPED: not installed: $missing" "${unset[@]}" "$missing" --
  expect "a tool missing, no command, every test required: failed" 1 \
    "FAIL: not installed, and every test must run: $missing" "${required[@]}" "$missing" --
  expect "no command, the tools there since: failed" 1 \
    "FAIL: sh installed since the build was configured: configure it again" "${unset[@]}" sh --

  # As CTest runs it: exit status 77 is a skip, unless every test must run.
  mkdir "$work/ctest"
  printf 'add_test(missing bash %s %s -- true)\nset_tests_properties(missing PROPERTIES SKIP_RETURN_CODE 77)\n' \
    "$need" "$missing" >"$work/ctest/CTestTestfile.cmake"
  local setting want
  for setting in "" 1; do
    want=Skipped
    [ -z "$setting" ] || want=Failed
    (cd "$work/ctest" && env -u QHINT_REQUIRE_TOOLS ${setting:+QHINT_REQUIRE_TOOLS=$setting} ctest) >"$work/ctest.log" 2>&1
    if grep -q "missing \.*\*\*\*$want" "$work/ctest.log"; then
      pass "CTest, QHINT_REQUIRE_TOOLS '${setting}': the test with a tool missing is $want"
    else
      fail "CTest, QHINT_REQUIRE_TOOLS '${setting}': not $want: $(cat "$work/ctest.log")"
    fi
  done
}

test_every_machine() {
  # A tree of its own, since the script writes its logs in build/ below
  # it, and a cmake on the PATH that stands for each machine's workflow:
  # it fails for the machines in $FAILING, and says so as CTest does.
  local tree=$work/tree
  mkdir -p "$tree/tests" "$tree/cmake" "$work/bin"
  cp "$here/every_machine.sh" "$here/usage.sh" "$here/machines.sh" "$tree/tests/"
  cp "$here/../cmake/machines.txt" "$tree/cmake/"
  cat >"$work/bin/cmake" <<'CMAKE'
#!/bin/sh
[ "$1 $2" = "--workflow --preset" ] || exit 2
case " $FAILING " in
  *" ${3#linux-} "*) echo "50% tests passed, 1 tests failed out of 2"; exit 1 ;;
esac
echo "100% tests passed, 0 tests failed out of 2"
CMAKE
  chmod +x "$work/bin/cmake"
  # shellcheck disable=SC2317 # run through expect
  every() { env PATH="$work/bin:$PATH" FAILING="$1" bash "$tree/tests/every_machine.sh" "${@:2}"; }

  local machines=(amd64 arm64 riscv64) machine
  expect "every machine passes" 0 "" every "" "${machines[@]}"
  for machine in "${machines[@]}"; do
    grep -q "^$machine  *passed  *2 tests, 0 failed " "$work/out" &&
      pass "every machine passes: $machine's line" || fail "every machine passes: no line for $machine: $(cat "$work/out")"
  done
  for machine in "${machines[@]}"; do
    expect "$machine fails" 1 "failed on: $machine (the log of each is build/linux-MACHINE.log)" \
      every "$machine" "${machines[@]}"
  done
  expect "two fail" 1 "failed on: amd64 riscv64 (the log of each is build/linux-MACHINE.log)" \
    every "amd64 riscv64" "${machines[@]}"
  # Without a machine named, the table's every one.
  local rows last
  rows=$(source "$here/machines.sh" && machine_rows | wc -l)
  last=$(source "$here/machines.sh" && machine_rows | tail -1 | cut -d ' ' -f 1)
  expect "the table's every machine, the last failing" 1 "failed on: $last (the log of each is build/linux-MACHINE.log)" every "$last"
  # The summary, after the blank line that ends what each printed as it ran.
  [ "$(sed '1,/^$/d' "$work/out" | grep -c -e ' passed ' -e ' FAILED ')" -eq "$rows" ] &&
    pass "the table's every machine: $rows lines" || fail "the table's every machine: not $rows lines: $(cat "$work/out")"
}

# A stand-in for the program, whose lst screen has a topic's line more
# than tests/expected/lst.txt, or one less, as a topic half added has.
# The line more is of a key that no topic may have: it holds a blank.
test_lst_named() {
  local edit
  for edit in '/MIZO/a\   No key - A line of no topic.' '/MIZO/d'; do
    cat >"$work/qhint" <<STANDIN
#!/bin/sh
if [ "\$1" = lst ]; then "$program" lst | sed '$edit'; else exec "$program" "\$@"; fi
STANDIN
    chmod +x "$work/qhint"
    if [ "$edit" = /MIZO/d ]; then
      expect "a line missing from the program's lst screen" 1 \
        "FAIL: lst: the line of the key mizo '   MIZO   - Get Hd/MS-Dos info. FAST!!' is in tests/expected/lst.txt but not on the program's lst screen: add it to CommandListScreen in screens/help_screens.h, and the key to app/topic_table.h" \
        bash "$here/e2e_test.sh" "$work/qhint" redirect
    else
      expect "a line of the program's lst screen missing from tests/expected/lst.txt" 1 \
        "FAIL: lst: the line '   No key - A line of no topic.' is on the program's lst screen but not in tests/expected/lst.txt: write it there by hand, as README.md's qhint lst shows it" \
        bash "$here/e2e_test.sh" "$work/qhint" redirect
    fi
  done
}

test_bench() {
  source "$here/../bench/figures.sh"
  local a b want got
  while read -r a b want; do
    [ -n "$a" ] || continue
    got=$(ratio "$a" "$b")
    [ "$got" = "$want" ] && pass "ratio $a / $b: $want" || fail "ratio $a / $b: $got, not $want"
  done <<'RATIOS'
1000 1000 1.00
1500 1000 1.50
1000 3000 0.33
2000 3000 0.67
352000 314000 1.12
RATIOS
  [ "$(microseconds 333499)" = 333 ] && [ "$(microseconds 333500)" = 334 ] &&
    pass "microseconds: to the nearest" || fail "microseconds: $(microseconds 333499), $(microseconds 333500)"

  # Each case: a program's figures (name, bytes, allocations, wall time
  # over the floor's, instructions, /bin/true's) and the goals missed,
  # separated by commas, or -.
  local name bytes allocations wall instructions true_instructions missed
  while IFS='|' read -r name bytes allocations wall instructions true_instructions want; do
    [ -n "$name" ] || continue
    missed=$(misses "$name" "$bytes" "$allocations" "$wall" "$instructions" "$true_instructions" | paste -sd,)
    [ "${missed:--}" = "$want" ] && pass "goals of $name $bytes $allocations $wall $instructions: $want" ||
      fail "goals of $name $bytes $allocations $wall $instructions: [$missed], not [$want]"
  done <<'GOALS'
floor|4864|3|9.00|5|1000|-
tarball|26256|0|1.10|2168|100000|-
tarball|26256|0|1.20|2168|100000|-
tarball|26256|0|1.21|2168|100000|more than 1.2 times the floor's wall time
tarball|65536|0|1.00|2168|100000|-
tarball|65537|0|1.00|2168|100000|more than 64 KiB
tarball|26256|1|1.00|2168|100000|heap allocations
tarball|70000|2|1.50|999999|100000|heap allocations,more than 1.2 times the floor's wall time,more than 64 KiB
deb|27840|0|2.60|105000|100000|-
deb|27840|0|2.60|105001|100000|more than 1.05 times /bin/true's instructions (100000)
deb|999999|0|9.00|1000|100000|-
deb|27840|4|1.00|200000|100000|heap allocations,more than 1.05 times /bin/true's instructions (100000)
GOALS
  # Each case: qhint.com's size, and the goal missed, or -.
  local size
  while read -r size want; do
    [ -n "$size" ] || continue
    missed=$(dos_misses "$size")
    [ "${missed:--}" = "$want" ] && pass "DOS goal, $size bytes: $want" || fail "DOS goal, $size bytes: [$missed], not [$want]"
  done <<'DOS'
8192 -
8193 more than 8 KB
DOS
  # What the benchmark and the dos suite print of the size.
  local said
  while IFS='|' read -r size want; do
    [ -n "$size" ] || continue
    said=$(dos_room "$size")
    [ "$said" = "$want" ] && pass "DOS room, $size bytes: $want" || fail "DOS room, $size bytes: [$said], not [$want]"
  done <<'ROOM'
6000|6000 bytes, limit 8192, room 2192
8192|8192 bytes, limit 8192, room 0
8193|8193 bytes, limit 8192, room -1
ROOM

  # The kinds of program: the floor, made here as the benchmark makes it
  # from the screen the program writes; a statically linked program, as
  # the tarball's is; the built one, dynamically linked as the .deb's is.
  "$program" lst >"$work/screen"
  make_floor "$work/floor" "$work/screen" || fail "the floor could not be made"
  cmp -s <("$work/floor") "$work/screen" && pass "the floor writes the screen" ||
    fail "the floor does not write the screen"
  printf '#include <stdio.h>\nint main(void) { puts("static"); return 0; }\n' >"$work/static.c"
  cc -static -O2 -o "$work/static" "$work/static.c" || fail "no static program could be made"
  local kind
  for name in floor static program; do
    local path=$work/$name
    [ "$name" = program ] && path=$program
    for kind in floor static dynamic; do
      want=no
      [ "$kind" = "$name" ] || { [ "$name" = program ] && [ "$kind" = dynamic ]; } && want=yes
      got=no
      program_is "$kind" "$path" lst "$work/strace.log" && got=yes
      [ "$got" = "$want" ] && pass "$name taken for $kind: $want" || fail "$name taken for $kind: $got, not $want"
    done
  done
}

test_pool() {
  source "$here/pool.sh"
  # One at a time: each job ends before the next starts.
  # shellcheck disable=SC2317 # run by pool_start
  job() {
    echo "start $1" >>"$work/pool.log"
    sleep 0.2
    echo "end $1" >>"$work/pool.log"
  }
  local i
  pool_jobs=1
  for i in 1 2 3; do pool_start job "$i"; done
  pool_wait
  [ "$(paste -sd, "$work/pool.log")" = "start 1,end 1,start 2,end 2,start 3,end 3" ] &&
    pass "one job at a time: each ends before the next starts" ||
    fail "one job at a time, but they ran: $(paste -sd, "$work/pool.log")"
  # Two at a time: the first, which waits for the second to start, sees it.
  # shellcheck disable=SC2317 # run by pool_start
  first() {
    local i
    for ((i = 0; i < 100; i++)); do
      [ -e "$work/second" ] && { echo together >"$work/first"; return; }
      sleep 0.1
    done
    echo alone >"$work/first"
  }
  pool_jobs=2
  pool_start first
  pool_start touch "$work/second"
  pool_wait
  [ "$(cat "$work/first")" = together ] && pass "two jobs at a time: the second starts while the first runs" ||
    fail "two jobs at a time, but the second started only after the first: $(cat "$work/first")"
  # pool_wait returns once every job has ended.
  pool_jobs=3
  pool_start sh -c 'sleep 0.3; echo ended >"$1"' _ "$work/last"
  pool_wait
  [ "$(cat "$work/last" 2>/dev/null)" = ended ] && pass "the pool waited for its last job" ||
    fail "the pool did not wait for its last job"
}

run_group "$2"
