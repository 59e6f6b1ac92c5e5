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
# any one fails; it notes the workflow of each machine that passed, and
# of no other, for tests/readme.sh, and holds each to its share of the
# jobs. jobs: tests/jobs.sh counts the cores this process may run on, or
# takes QHINT_JOBS, refuses a count that is none, shares it out, and
# exports it to cmake --build and ctest when sourced. ci_phases: CI's
# phases (.ci/phases.sh): work run beside them passes or fails with its
# command, a failed one's log shown, each with its row in the table, and
# what still runs beside when CI fails is ended with it. pool:
# tests/pool.sh runs as many jobs at a time as it is told, no more and
# no fewer, and waits for them all.
# bench: the arithmetic of bench/figures.sh, each ratio
# and each goal met or missed, from known figures, and each kind of
# program the benchmark times told from the others; the verdict and its
# status; a floor told from one that writes other bytes on an output; an
# interleave that starts each program told from one that does not; and
# tables told sound or not. lst_named: where the
# program's lst screen is not the one written down, the end-to-end tests
# name the line that differs, its key and the file to edit.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
need           posix  ctest
every_machine  posix
pool           posix
jobs           posix  taskset
ci_phases      posix  setsid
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
  expect "two tools missing: skipped, naming both" 77 "SKIPPED: not installed: $missing $missing-2" \
    "${unset[@]}" "$missing" sh "$missing-2" -- true
  expect "two tools missing, every test required: failed, naming both" 1 \
    "FAIL: not installed, and every test must run: $missing $missing-2" "${required[@]}" "$missing" sh "$missing-2" -- true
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
  cp "$here/every_machine.sh" "$here/usage.sh" "$here/machines.sh" "$here/jobs.sh" "$here/pool.sh" \
    "$here/proven.sh" "$tree/tests/"
  cp "$here/../cmake/machines.txt" "$tree/cmake/"
  cat >"$work/bin/cmake" <<'CMAKE'
#!/bin/sh
[ "$1 $2" = "--workflow --preset" ] || exit 2
echo "jobs: $QHINT_JOBS $CMAKE_BUILD_PARALLEL_LEVEL $CTEST_PARALLEL_LEVEL"
# A machine's run cut short, before it could say how it ended.
[ "${3#linux-}" != "$KILLED" ] || kill -9 "$PPID"
case " $FAILING " in
  *" ${3#linux-} "*) echo "50% tests passed, 1 tests failed out of 2"; exit 1 ;;
esac
echo "100% tests passed, 0 tests failed out of 2"
CMAKE
  chmod +x "$work/bin/cmake"
  # shellcheck disable=SC2317 # run through expect
  every() {
    rm -f "$tree/build/ci-ran.txt"
    env PATH="$work/bin:$PATH" FAILING="$1" QHINT_JOBS="${JOBS:-6}" bash "$tree/tests/every_machine.sh" "${@:2}"
  }
  # noted WANT...: the workflows noted for tests/readme.sh are those of
  # the machines WANT, in their order.
  noted() {
    local want="" machine
    for machine; do want+="cmake --workflow --preset linux-$machine"$'\n'; done
    [ "$(cat "$tree/build/ci-ran.txt" 2>/dev/null)" = "${want%$'\n'}" ] &&
      pass "$label: noted for readme.sh: ${*:-none}" ||
      fail "$label: not ${*:-none} noted for readme.sh, but: $(cat "$tree/build/ci-ran.txt" 2>/dev/null)"
  }

  local machines=(amd64 arm64 riscv64) machine label others
  expect "every machine passes" 0 "" every "" "${machines[@]}"
  for machine in "${machines[@]}"; do
    grep -q "^$machine  *passed  *2 tests, 0 failed " "$work/out" &&
      pass "every machine passes: $machine's line" || fail "every machine passes: no line for $machine: $(cat "$work/out")"
  done
  label="every machine passes" noted "${machines[@]}"
  for machine in "${machines[@]}"; do
    expect "$machine fails" 1 "failed on: $machine (the log of each is build/linux-MACHINE.log)" \
      every "$machine" "${machines[@]}"
    read -r -a others <<<"$(printf '%s\n' "${machines[@]}" | grep -v -x "$machine" | paste -sd' ')"
    label="$machine fails" noted "${others[@]}"
  done
  # Each machine's share of the jobs: side by side, one for every three
  # of them, no more than there are machines, together the count.
  local jobs share
  while read -r jobs share; do
    JOBS=$jobs expect "$jobs jobs" 0 "" every "" "${machines[@]}"
    for machine in "${machines[@]}"; do
      grep -q -x "jobs: $share $share $share" "$tree/build/linux-$machine.log" &&
        pass "$jobs jobs: $machine held to $share" ||
        fail "$jobs jobs: $machine not held to $share: $(cat "$tree/build/linux-$machine.log")"
    done
  done <<'SHARES'
1 1
2 2
6 3
15 5
SHARES
  expect "two fail" 1 "failed on: amd64 riscv64 (the log of each is build/linux-MACHINE.log)" \
    every "amd64 riscv64" "${machines[@]}"
  # A machine whose run was cut short fails, whatever an earlier run of
  # it left.
  KILLED=arm64 expect "arm64 cut short, after a run that passed" 1 \
    "failed on: arm64 (the log of each is build/linux-MACHINE.log)" every "" "${machines[@]}"
  grep -q "^arm64 *FAILED, with no result" "$work/out" && pass "arm64 cut short: its line says it left no result" ||
    fail "arm64 cut short: no line says it left no result: $(cat "$work/out")"
  # Each machine that passed is stamped as passed on the tree's commit,
  # for the catalogue of faults; none that failed.
  git -C "$tree" init -q && echo build/ >"$tree/.gitignore" && git -C "$tree" add -A &&
    git -C "$tree" -c user.name=test -c user.email=test@localhost commit -q -m tree
  QHINT_REQUIRE_TOOLS=1 expect "arm64 fails, in a checkout" 1 "" every arm64 "${machines[@]}"
  [ "$(list_files "$tree/build/proven" 2>/dev/null | paste -sd' ')" = "linux-amd64 linux-riscv64" ] &&
    pass "arm64 fails, in a checkout: the others stamped as passed" ||
    fail "arm64 fails, in a checkout: stamped: $(list_files "$tree/build/proven" 2>/dev/null | paste -sd' ')"
  # Without a machine named, the table's every one.
  local rows last
  rows=$(source "$here/machines.sh" && machine_rows | wc -l)
  last=$(source "$here/machines.sh" && machine_rows | tail -1 | cut -d ' ' -f 1)
  expect "the table's every machine, the last failing" 1 "failed on: $last (the log of each is build/linux-MACHINE.log)" every "$last"
  # The summary, after the blank line that ends what each printed as it ran.
  [ "$(sed '1,/^$/d' "$work/out" | grep -c -e ' passed ' -e ' FAILED ')" -eq "$rows" ] &&
    pass "the table's every machine: $rows lines" || fail "the table's every machine: not $rows lines: $(cat "$work/out")"
}

test_jobs() {
  local jobs=$here/jobs.sh cores
  cores=$(nproc)
  expect "the cores this process may run on" 0 "$cores" env -u QHINT_JOBS bash "$jobs"
  expect "held to one core" 0 1 env -u QHINT_JOBS taskset -c 0 bash "$jobs"
  expect "QHINT_JOBS" 0 7 env QHINT_JOBS=7 bash "$jobs"
  local count runs want
  while read -r count runs want; do
    expect "$count jobs for $runs side by side" 0 "$want" env QHINT_JOBS="$count" bash "$jobs" "$runs"
  done <<'SHARES'
12 5 2
6 3 2
2 3 1
1 1 1
SHARES
  for count in 0 -3 x 2x; do
    expect "QHINT_JOBS=$count refused" 2 "jobs.sh: QHINT_JOBS='$count' is not a number of jobs" \
      env QHINT_JOBS="$count" bash "$jobs"
  done
  expect "no share of 0 runs" 2 "" bash "$jobs" 0

  # Sourced, as the test command does: the count for cmake --build and
  # ctest, the cores of the shell when QHINT_JOBS is not set.
  local held=0
  [ "$cores" -lt 2 ] || held=0,1
  # shellcheck disable=SC2016 # expanded by the inner bash
  expect "sourced: exported" 0 "$((held == 0 ? 1 : 2)) $((held == 0 ? 1 : 2)) $((held == 0 ? 1 : 2))" \
    env -u QHINT_JOBS -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL taskset -c "$held" \
    bash -c 'source "$1" && bash -c '"'"'echo "$QHINT_JOBS $CMAKE_BUILD_PARALLEL_LEVEL $CTEST_PARALLEL_LEVEL"'"'" - "$jobs"
  # shellcheck disable=SC2016
  expect "sourced: QHINT_JOBS taken" 0 "5 5 5" env QHINT_JOBS=5 \
    bash -c 'source "$1" && bash -c '"'"'echo "$QHINT_JOBS $CMAKE_BUILD_PARALLEL_LEVEL $CTEST_PARALLEL_LEVEL"'"'" - "$jobs"
  # A shell that sources it with a bad count goes on, told so.
  # shellcheck disable=SC2016
  expect "sourced: a bad count returns, the shell goes on" 0 "returned 2" env QHINT_JOBS=x \
    bash -c 'source "$1"; echo "returned $?"' - "$jobs"
}

test_ci_phases() {
  local phases=$here/../.ci/phases.sh
  # shellcheck disable=SC2016 # expanded by the inner bash
  local run='set -euo pipefail; source "$1"; shift; trap summary EXIT; '
  # shellcheck disable=SC2016
  expect "work beside that passes: collected" 0 "" bash -c "$run"'
    phase "a phase"
    beside fine "$1" sh -c "echo fine here"
    collect fine
    phase "the next"' - "$phases" "$work/fine.log"
  # Its time in whole seconds, which a loaded machine may make 1 or more.
  grep -q -x -E '== fine: passed, in [0-9]+ s' "$work/out" &&
    pass "work beside that passes: said to have passed" ||
    fail "work beside that passes: not said to have passed: $(cat "$work/out")"
  grep -q -x 'fine here' "$work/fine.log" && pass "work beside: its output in its log" ||
    fail "work beside: its log: $(cat "$work/fine.log")"
  grep -q -E '^ +[0-9]+ s  fine \(beside the phases since it started\)$' "$work/out" &&
    pass "work beside that passes: its row" || fail "work beside that passes: no row: $(cat "$work/out")"
  grep -q -E '^ +[0-9]+ s  a phase$' "$work/out" && grep -q -E '^ +[0-9]+ s  in all$' "$work/out" &&
    pass "the phases' rows and the whole run's" || fail "the phases' rows: $(cat "$work/out")"

  # shellcheck disable=SC2016
  expect "work beside that fails: CI fails with its status" 3 "broken here" bash -c "$run"'
    phase "a phase"
    beside broken "$1" sh -c "echo broken here; exit 3"
    collect broken
    phase "never reached"' - "$phases" "$work/broken.log"
  grep -q -E '^ +[0-9]+ s  broken \(beside, failed, status 3\)$' "$work/out" &&
    ! grep -q 'never reached' "$work/out" &&
    pass "work beside that fails: its row, and no phase after it" ||
    fail "work beside that fails: $(cat "$work/out")"

  # CI failing while work runs beside: ended with it, its row says so.
  # (A CI that waits for it instead is stopped long before the work ends.)
  # shellcheck disable=SC2016
  expect "CI fails while work runs beside" 1 "" timeout 60 bash -c "$run"'
    phase "a phase"
    beside slow "$1" sh -c "echo \$\$ >\"\$0.pid\"; exec sleep 300" "$1"
    for _ in $(seq 100); do [ -s "$1.pid" ] && break; sleep 0.1; done
    false' - "$phases" "$work/slow.log"
  # Ended: gone, or a zombie that its new parent has yet to reap.
  local pid state
  pid=$(cat "$work/slow.log.pid" 2>/dev/null)
  state=$(sed -n 's/^.*) \(.\).*$/\1/p' "/proc/${pid:-0}/stat" 2>/dev/null)
  if [ -n "$pid" ] && [[ -z $state || $state == Z* ]]; then
    pass "CI fails while work runs beside: the work ended with it"
  else
    fail "CI fails while work runs beside: still running (${pid:-no pid})"
    [ -z "$pid" ] || kill "$pid"
  fi
  grep -q "slow (beside, ended unfinished; its log: $work/slow.log)" "$work/out" &&
    pass "CI fails while work runs beside: its row" || fail "CI fails while work runs beside: $(cat "$work/out")"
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
  # Its checks run the program under strace, where a sanitized build's
  # leak check cannot run.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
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
tarball|26256|0|-|2168|100000|-
tarball|65537|1|-|2168|100000|heap allocations,more than 64 KiB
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

  # The verdict, and the status that goes with it.
  local status
  while IFS='|' read -r missed want status; do
    [ -n "$missed" ] || continue
    got=$(verdict "$missed")
    [ "$got|$?" = "$want|$status" ] && pass "verdict of $missed missed: $want, status $status" ||
      fail "verdict of $missed missed: '$got', status $?, not '$want', status $status"
  done <<'VERDICT'
0|All goals met.|0
1|Some goals missed.|1
VERDICT

  # The floor writes the program's bytes, on each output, only when it is
  # made from what the program writes there: the screen on a file, the
  # clear and the screen on a terminal, and that topic's.
  { printf '\033[H\033[2J'; cat "$work/screen"; } >"$work/screen-pty"
  make_floor "$work/floor-pty" "$work/screen-pty" || fail "the terminal's floor could not be made"
  "$program" fun >"$work/screen-fun"
  make_floor "$work/floor-fun" "$work/screen-fun" || fail "the floor of fun could not be made"
  local output floor
  while read -r output floor want; do
    [ -n "$output" ] || continue
    got=no
    floor_writes "$output" "$work/$floor" "$program" lst && got=yes
    [ "$got" = "$want" ] && pass "$floor writes lst's bytes on $output: $want" ||
      fail "$floor writes lst's bytes on $output: $got, not $want"
  done <<'FLOORS'
null floor yes
pty floor-pty yes
pty floor no
null floor-pty no
null floor-fun no
FLOORS

  # interleave's check: stand-ins that start each program once a round,
  # or one of them for all, or one more.
  local stand_in
  for stand_in in each first extra; do
    {
      echo '#!/bin/bash'
      echo 'rounds=$1; shift 3'
      echo 'for ((r = 0; r < rounds; r++)); do for p; do'
      case $stand_in in
        each) echo '"$p" lst'  ;;
        first) echo '"$1" lst' ;;
        extra) echo '"$p" lst; /bin/true' ;;
      esac
      echo 'done; done'
    } >"$work/interleave-$stand_in"
    chmod +x "$work/interleave-$stand_in"
    want=no
    [ "$stand_in" = each ] && want=yes
    got=no
    spawns_each "$work/strace.log" "$work/interleave-$stand_in" 2 null lst "$work/floor" "$program" && got=yes
    [ "$got" = "$want" ] && pass "an interleave that starts $stand_in taken for one that starts each: $want" ||
      fail "an interleave that starts $stand_in taken for one that starts each: $got, not $want"
  done

  # The table's soundness: each case a table (rows separated by ;) and
  # what is unsound in it (lines separated by ,), or -.
  local table
  while IFS='|' read -r table want; do
    [ -n "$table" ] || continue
    tr ';' '\n' <<<"$table" >"$work/table.txt"
    got=$(table_faults "$work/table.txt" | paste -sd,)
    [ "${got:--}" = "$want" ] && pass "table $table: $want" || fail "table $table: [$got], not [$want]"
  done <<'TABLES'
null floor 4864 124 1.00 5 0 3 3;null tarball 26256 138 1.11 2174 0 8 7;null deb 27840 465 3.75 111671 0 50 33;pty floor 4872 158 1.00 5 0 3 3;pty tarball 26256 162 1.03 2174 0 8 7;pty deb 27840 506 3.20 111671 0 51 33|-
null floor 4864 124 1.00 5 0 3 3;null tarball 26256 138 1.11 2174 0 8 7;null deb 27840 465 3.75 111671 0 50 33|no row of pty floor,no row of pty tarball,no row of pty deb
null floor 4864 124 1.00 5 0 3 3;null tarball 26256 138 0.90 2174 0 8 7;null deb 27840 465 0.27 111671 0 50 33;pty floor 4872 158 1.00 5 0 3 3;pty tarball 26256 162 1.03 2174 0 8 7;pty deb 27840 506 3.20 111671 0 51 33|the wall time of null tarball, 0.90, is not its us over the floor's, 138 / 124,the wall time of null deb, 0.27, is not its us over the floor's, 465 / 124
null floor 4864 124 1.00 5 0 3 3;null tarball 26256 138 1.11 2174 0 8 7;null deb 27840 465 3.75 111671 0 50 33;pty floor 4872 158 1.00 5 0 3 3;pty tarball 26256 162 1.03 2174 0 8 7;pty deb 27840 506 3.20 111671 0 51 33;pty deb 27840 506 3.20 111671 0 51 33|two rows of pty deb
null floor 4864 124 1.00 5 0 3 3;null tarball 26256 138 1.11 2174 0 8 7;null deb 27840  3.75 111671 0 50 33;pty floor 4872 158 1.00 5 0 3 3;pty tarball 26256 162 1.03 2174 0 8 7;pty deb 27840 506 3.20 111671 0 51 33|not 9 columns: null deb 27840  3.75 111671 0 50 33
null floor 4864 124 1.00 5 0 3 3;null tarball 26256 138 1.11 2174 0 8 7;null deb 27840 465 3.75 111671 0 50 33;pty floor 4872 158 1.00 5 0 3 3;pty tarball 26256 162 1.03 2174 0 8 7;pty deb 27840 506 3.20 111671 - 51 33|not a number, column 7: pty deb 27840 506 3.20 111671 - 51 33
TABLES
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
