#!/usr/bin/env bash
# The test scripts' own machinery, fed cases whose verdict is known: a
# check that fails must fail its group and its CTest test, a group that
# checks nothing must fail, and each checker that decides many cases
# (tests/test_lib.sh) must take what is right and refuse what is not.
#
#   harness_test.sh GROUP
#   harness_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build, where the checker is used.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
verdict       posix,win32,dos  ctest
screen_rows   dos
cache_entry   posix
crlf_text     posix,win32,dos
lst_lines     posix,win32,dos
topic_filter  posix,win32
usage         posix
'
answer_groups "$@"
usage_unless 1 1 "$@"
group=$1

# The verdict of a group is what this group tests, so it cannot be trusted
# to give its own: a case that comes out wrong ends the run at once, with
# status 1, whatever fail and finish do.
broken() {
  echo "FAIL: $*"
  exit 1
}

# A test script of its own, with a group for each kind of verdict; each
# case: the group, the exit status it must end with, and a line its
# output must hold.
verdict_cases='
passing  0  ok: the second case
failing  1  FAIL: the broken case
mixed    1  FAIL: the middle case
empty    1  FAIL: nothing was checked
unnamed  1  FAIL: a check passed without a name
nosuch   2  FAIL: no group '\''nosuch'\''; the groups are: passing failing mixed empty unnamed
'

test_verdict() {
  # Its test_ functions are indented, so that this script's own list of
  # groups does not take them for its own.
  cat >"$work/probe.sh" <<PROBE
source $(printf '%q' "$here/test_lib.sh")
groups='
passing  posix
failing  posix
mixed    posix
empty    posix
unnamed  posix
'
answer_groups "\$@"
  test_passing() { pass "the first case"; pass "the second case"; }
  test_failing() { fail "the broken case"; }
  test_mixed() { pass "the first case"; fail "the middle case"; pass "the last case"; }
  test_empty() { :; }
  test_unnamed() { pass; }
run_group "\$1"
PROBE
  local name status line got
  while read -r name status line; do
    [ -n "$name" ] || continue
    bash "$work/probe.sh" "$name" >"$work/out" 2>&1
    got=$?
    [ "$got" -eq "$status" ] ||
      broken "group $name: exit status $got, not $status; it wrote: $(cat "$work/out")"
    grep -q -x -F -- "$line" "$work/out" ||
      broken "group $name: no line '$line'; it wrote: $(cat "$work/out")"
    pass "group $name: status $status"
  done <<<"$verdict_cases"

  # The same groups as CTest runs them: through need.sh, exit status 77
  # taken as a skip. Only the passing one may pass, and none is skipped.
  mkdir "$work/ctest"
  while read -r name status line; do
    [ -n "$name" ] || continue
    printf 'add_test(%s bash %s -- bash %s %s)\n' "$name" "$here/need.sh" \
      "$work/probe.sh" "$name"
    printf 'set_tests_properties(%s PROPERTIES SKIP_RETURN_CODE 77)\n' "$name"
  done <<<"$verdict_cases" >"$work/ctest/CTestTestfile.cmake"
  while read -r name status line; do
    [ -n "$name" ] || continue
    (cd "$work/ctest" && ctest -R "^$name\$") >"$work/ctest.log" 2>&1
    got=$?
    local verdict
    verdict=$(sed -n "s/^ *1\/1 Test *#[0-9]*: $name \.*[* ]*\([A-Za-z]*\).*/\1/p" \
      "$work/ctest.log")
    if [ "$status" -eq 0 ]; then
      [ "$got" -eq 0 ] && [ "$verdict" = Passed ] ||
        broken "CTest, group $name: status $got, '$verdict'; $(cat "$work/ctest.log")"
    else
      [ "$got" -ne 0 ] && [ "$verdict" = Failed ] ||
        broken "CTest, group $name: status $got, '$verdict'; $(cat "$work/ctest.log")"
    fi
    pass "CTest, group $name: $verdict"
  done <<<"$verdict_cases"
}

# expect_output WHAT WANT COMMAND...: COMMAND prints WANT exactly.
expect_output() {
  local what=$1 want=$2 got
  shift 2
  got=$("$@")
  if [ "$got" = "$want" ]; then pass "$what"; else
    fail "$what: [$got], not [$want]"
  fi
}

# expect_verdict WHAT WANT COMMAND...: COMMAND succeeds (WANT yes) or
# fails (WANT no).
expect_verdict() {
  local what=$1 want=$2 got=no
  shift 2
  "$@" && got=yes
  if [ "$got" = "$want" ]; then pass "$what"; else
    fail "$what: taken as $got, not $want"
  fi
}

# The attributes of a DOS screen dump, read by the rule for a row: 25
# rows of 80 cells in yellow on blue (1E), but for the one row that a case
# changes, and the numbers of the rows that it must refuse.
test_screen_rows() {
  local good
  good=$(printf '1E%.0s' {1..80})
  # screen_case WHAT ROW TEXT WANT: row ROW is TEXT instead, or with TEXT
  # "-" it is missing and so are the rows after it.
  screen_case() {
    local what=$1 changed=$2 text=$3 want=$4 row
    for ((row = 0; row < 25; row++)); do
      if [ "$row" = "$changed" ]; then
        [ "$text" = - ] && break
        printf '%s\n' "$text"
      else
        printf '%s\n' "$good"
      fi
    done >"$work/attributes"
    expect_output "$what" "$want" \
      eval 'rows_in_other_colours 1E 25 <"$work/attributes" | sed "s/ \$//"'
  }
  screen_case "every cell in the colours" none "" ""
  screen_case "one cell in other colours" 3 "${good:0:20}1F${good:22}" 3
  screen_case "a row one cell short" 7 "${good:2}" 7
  screen_case "a row one cell long" 7 "${good}1E" 7
  screen_case "a row of cells out of step" 0 "E${good:0:158}1" 0
  screen_case "the last row in other colours" 24 "$(printf '4F%.0s' {1..80})" 24
  screen_case "the last two rows missing" 23 - "23 24"
}

# The package tests' reading of a CMake cache: an entry counts only as
# CMake writes it, whole.
test_cache_entry() {
  local line want
  while IFS='|' read -r want line; do
    [ -n "$want" ] || continue
    printf '%s\n' '# This is the CMakeCache file.' "QHINT_OTHER:BOOL=ON" "$line" \
      >"$work/CMakeCache.txt"
    expect_verdict "cache line [$line]" "$want" \
      cache_has "$work/CMakeCache.txt" QHINT_STATIC:BOOL=ON
  done <<'LINES'
yes|QHINT_STATIC:BOOL=ON
no|QHINT_STATIC:BOOL=OFF
no|QHINT_STATIC:BOOL=ONE
no|QHINT_STATIC:BOOL=ON 
no|XQHINT_STATIC:BOOL=ON
no|QHINT_STATIC:STRING=ON
no|//QHINT_STATIC:BOOL=ON
no|QHINT_STATICXBOOL=ON
no|
LINES
}

# The packages' reading of a DOS or Windows text file.
test_crlf_text() {
  local want text
  while IFS='|' read -r want text; do
    [ -n "$want" ] || continue
    # shellcheck disable=SC2059 # the table writes bytes as printf escapes
    printf "$text" >"$work/text"
    expect_verdict "text [$text]" "$want" is_crlf_text "$work/text"
  done <<'TEXTS'
yes|one\r\ntwo\r\n
yes|\ta tab, ~ and blanks   \r\n\r\n
no|one\r\ntwo\n
no|one\ntwo\r\n
no|one\rtwo\r\n
no|one\r\r\n
no|caf\351\r\n
no|\033[2J\r\n
no|nul \000\r\n
no|\177\r\n
TEXTS
  expect_verdict "a file that is not there" no is_crlf_text "$work/no such file"
}

# What the lst screen's checks say of a screen that differs: each line
# that one side lacks, with its key and the file to edit, and nothing of
# line ends or order. Each case: the program's lines and the expected
# ones, as printf escapes, and the FAIL lines wanted, joined by |.
test_lst_lines() {
  local got want said
  while IFS='#' read -r got want said; do
    [ -n "$got$want" ] || continue
    # shellcheck disable=SC2059 # the table writes lines as printf escapes
    printf "$got" >"$work/got"
    # shellcheck disable=SC2059
    printf "$want" >"$work/want"
    local out
    out=$(lst_differences "$work/got" "$work/want" | paste -sd'|')
    [ "$out" = "$said" ] && pass "lst lines [$got] against [$want]" ||
      fail "lst lines [$got] against [$want]: [$out], not [$said]"
  done <<'CASES'
a\n   Mizo   - Info.\n#a\n   Mizo   - Info.\n#
a\r\nb\r\n#a\nb\n#
b\na\n#a\nb\n#
a\n   Frobl  - Sorts.\n#a\n#FAIL: lst: the line of the key frobl '   Frobl  - Sorts.' is on the program's lst screen but not in tests/expected/lst.txt: write it there by hand, as README.md's qhint lst shows it
a\n#a\n   Frobl  - Sorts.\n#FAIL: lst: the line of the key frobl '   Frobl  - Sorts.' is in tests/expected/lst.txt but not on the program's lst screen: add it to CommandListScreen in screens/help_screens.h, and the key to app/topic_table.h
a \n#a\n#FAIL: lst: the line 'a ' is on the program's lst screen but not in tests/expected/lst.txt: write it there by hand, as README.md's qhint lst shows it|FAIL: lst: the line 'a' is in tests/expected/lst.txt but not on the program's lst screen: add it to CommandListScreen in screens/help_screens.h, and the key to app/topic_table.h
CASES
}

# The end-to-end tests skip a topic that a Windows command line cannot
# carry unchanged, on Windows alone.
test_topic_filter() {
  local plain=(mizo MIZO /? '?' /?? mizo. 7 "" "$(printf '%0300d' 7)")
  local mangled=(' mizo' 'mizo ' 'a b' '"mizo"' "'lst'" $'\e[2J' $'a\tb'
    $'one\ntwo' $'caf\xe9' '*' 'a,b' 'a;b' 'a^b' 'a%b' '-')
  local topic system skipped
  for system in "" posix windows; do
    skipped=no
    [ "$system" = windows ] && skipped=yes
    for topic in "${plain[@]}"; do
      QHINT_SYSTEM=$system expect_verdict "${system:-no system}: skips [$(printf %q "$topic")]" \
        no windows_mangles "$topic"
    done
    for topic in "${mangled[@]}"; do
      QHINT_SYSTEM=$system expect_verdict "${system:-no system}: skips [$(printf %q "$topic")]" \
        "$skipped" windows_mangles "$topic"
    done
  done
}

# Every script, given an option it does not take, prints its usage and
# ends with status 2 before it does anything; a script of groups does so
# too when given no arguments, as a user who tries it bare would.
test_usage() {
  local script name status arguments
  for script in "$here"/*.sh "$here/../fuzz/run.sh"; do
    head -1 "$script" | grep -q '^#!' || continue
    name=$(basename "$script")
    for arguments in --help ""; do
      [ -z "$arguments" ] && ! grep -q '^answer_groups ' "$script" && continue
      # shellcheck disable=SC2086 # no arguments at all when empty
      timeout 60 bash "$script" $arguments </dev/null >"$work/out" 2>"$work/err"
      status=$?
      if [ "$status" -ne 2 ] || [ -s "$work/out" ] ||
        ! head -1 "$work/err" | grep -q -E "^usage: (.*/)?$name( |$)"; then
        fail "$name ${arguments:-without arguments}: status $status, said:" \
          "$(head -3 "$work/out" "$work/err")"
      else
        pass "$name ${arguments:-without arguments}: its usage, status 2"
      fi
    done
  done
}

run_group "$group"
