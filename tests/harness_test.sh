#!/usr/bin/env bash
# The test scripts' own machinery, fed cases whose verdict is known: a
# check that fails must fail its group and its CTest test, a group that
# checks nothing must fail, and each checker that decides many cases
# (tests/test_lib.sh) must take what is right and refuse what is not;
# a script whose groups and test_ functions differ is refused. And the
# guide to the tests (tests/README.md) must name only the tests there
# are, and all of them.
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
group_list    posix
guide         posix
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

  # As the catalogue of faults runs them: the first failed check ends the
  # run, and a group that passes runs whole.
  QHINT_STOP_AT_FAILURE=1 bash "$work/probe.sh" mixed >"$work/out" 2>&1
  got=$?
  [ "$got" -eq 1 ] && grep -q -x -F "FAIL: the middle case" "$work/out" &&
    ! grep -q -F "the last case" "$work/out" ||
    broken "group mixed, stopping at the first failure: status $got; it wrote: $(cat "$work/out")"
  pass "group mixed, stopping at the first failure: its middle case ends it, status 1"
  QHINT_STOP_AT_FAILURE=1 bash "$work/probe.sh" passing >"$work/out" 2>&1
  got=$?
  [ "$got" -eq 0 ] && grep -q -x -F "ok: the second case" "$work/out" ||
    broken "group passing, stopping at the first failure: status $got; it wrote: $(cat "$work/out")"
  pass "group passing, stopping at the first failure: every case, status 0"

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

# The guide to the tests (tests/README.md) names only what there is, and
# everything that CTest runs: each file of its table (a script below
# tests/, or a path from the top) is there, each group a row gives is one
# of its script's (or, for a script without groups, a word of its usage),
# each CTest name one that the CMake files register for that row's file
# (PREFIX.GROUP of one of the row's groups, PREFIX.* for them all) or, for
# a unit-test source, a suite of its own (INSTANCE/SUITE.* for a
# parameterized one), and each suite one of the catalogue's. The other
# way, every test that the CMake files register, and every unit-test
# source, has its row (test_guide, below).

# guide_rows: the rows of that table, its head left out.
guide_rows() {
  awk '/^## / { table = ($0 == "## Where each behaviour is proven") }
    table && /^\| / && !/^\| Behaviour \|/' "$top/tests/README.md"
}

# registered_tests: each test that the CMake files register, as NAME FILE,
# FILE the script that it runs or the CMake file that registers it
# (qhint_tests for the unit tests' one test of a cross build). A script's
# tests are PREFIX.GROUP for each group that it has on the platforms of
# the file that registers it: tests/PLATFORM.cmake its own,
# tests/CMakeLists.txt every one's, the top CMakeLists.txt (the dist's)
# posix.
registered_tests() {
  local file platforms kind name owner platform
  for file in CMakeLists.txt tests/CMakeLists.txt tests/*.cmake; do
    case $file in
      CMakeLists.txt) platforms=posix ;;
      tests/CMakeLists.txt) platforms="posix win32 dos" ;;
      *) platforms=$(basename "$file" .cmake) ;;
    esac
    while read -r kind name owner; do
      if [ "$kind" = script ]; then
        for platform in $platforms; do
          bash "$top/tests/$owner" --groups "$platform" 2>/dev/null |
            awk -v prefix="$name" -v owner="tests/$owner" '{ print prefix "." $1, owner }'
        done
      elif [ "$kind" = test ]; then
        echo "$name ${owner:-$file}"
      fi
    done < <(awk '/^[[:space:]]*#/ { next }
      # foreach(VAR IN ITEMS ...): the names that ${VAR} stands for.
      match($0, /foreach\([A-Za-z_]+ IN ITEMS [^)]*/) {
        n = split(substr($0, RSTART + 8, RLENGTH - 8), w, " ")
        items[w[1]] = ""
        for (i = 4; i <= n; i++) if (w[i] !~ /\$/) items[w[1]] = items[w[1]] " " w[i]
      }
      match($0, /qhint_add_script_tests\([A-Za-z0-9_]+\.sh [A-Za-z0-9_-]+/) {
        split(substr($0, RSTART + 23, RLENGTH - 23), w, " ")
        print "script", w[2], w[1]
      }
      # The scripts of a loop: each name that ${VAR} stands for.
      match($0, /qhint_add_script_tests\(\$\{[A-Za-z_]+\} [A-Za-z0-9_-]+/) {
        split(substr($0, RSTART + 23, RLENGTH - 23), w, " ")
        n = split(items[substr(w[1], 3, length(w[1]) - 3)], v, " ")
        for (i = 1; i <= n; i++) print "script", w[2], v[i]
      }
      # The dist: PREFIX.${group} of each script of its loop.
      match($0, /add_test\(NAME [A-Za-z0-9_-]+\.\$\{group\}/) {
        prefix = substr($0, RSTART + 14, RLENGTH - 23)
        n = split(items["script"], w, " ")
        for (i = 1; i <= n; i++) print "script", prefix, w[i]
        next
      }
      # A test of its own: the script that its command runs, on its line or
      # the next, if any (need.sh, which runs every test, is none).
      function runs(line) {
        if (line ~ /COMMAND qhint_tests/) return "qhint_tests"
        if (match(line, /[A-Za-z0-9_]+\.sh/) && substr(line, RSTART, RLENGTH) != "need.sh")
          return "tests/" substr(line, RSTART, RLENGTH)
        return ""
      }
      pending != "" {
        owner = owner != "" ? owner : runs($0)
        n = split(pending, w, " ")
        for (i = 1; i <= n; i++) print "test", w[i], owner
        pending = ""
      }
      match($0, /(^|[^_a-z])(qhint_)?add_test\((NAME )?[^ )]+/) {
        name = substr($0, RSTART, RLENGTH)
        sub(/.*add_test\((NAME )?/, "", name)
        names = name
        if (match(name, /\$\{[A-Za-z_]+\}/)) {
          var = substr(name, RSTART + 2, RLENGTH - 3)
          n = split(items[var], w, " ")
          names = ""
          for (i = 1; i <= n; i++) {
            one = name
            sub(/\$\{[A-Za-z_]+\}/, w[i], one)
            names = names " " one
          }
        }
        gsub(/[^ ]*\$[^ ]*/, "", names)
        if (names !~ /[^ ]/) next
        owner = runs($0)
        if ($0 ~ /\)[[:space:]]*$/) {
          n = split(names, w, " ")
          for (i = 1; i <= n; i++) print "test", w[i], owner
        } else {
          pending = names
        }
      }' "$top/$file")
  done | LC_ALL=C sort -u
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

# A script's list of groups and its test_ functions must be the same
# names: a function without its group would never run, a group without
# its function could not.
test_group_list() {
  local case listed defined want name status groups
  # Each case: the groups listed, the functions defined, and the line of
  # the difference that --groups must name, or none where they agree.
  while IFS='|' read -r case listed defined want; do
    [ -n "$case" ] || continue
    groups=$'\n'
    for name in $listed; do groups+="$name posix"$'\n'; done
    {
      printf 'source %q\ngroups=%q\nanswer_groups "$@"\n' "$here/test_lib.sh" "$groups"
      for name in $defined; do printf 'test_%s() { pass %s; }\n' "$name" "$name"; done
      printf 'run_group "$1"\n'
    } >"$work/list.sh"
    bash "$work/list.sh" --groups posix >"$work/out" 2>"$work/err"
    status=$?
    if [ -z "$want" ]; then
      [ "$status" -eq 0 ] && [ "$(paste -sd' ' "$work/out")" = "$listed" ] &&
        pass "$case: the groups listed" || fail "$case: status $status, said: $(cat "$work/out" "$work/err")"
    else
      [ "$status" -eq 1 ] && grep -q -x -F -- "$want" "$work/err" &&
        pass "$case: refused, naming $want" ||
        fail "$case: status $status, not 1 naming '$want'; said: $(cat "$work/out" "$work/err")"
    fi
  done <<'CASES'
alike|one two|two one|
a function without its group|one|one three|> three
a group without its function|one two|one|< two
CASES
}

# guide_words FILE: what a row may give beside its file: the groups of a
# script that has them, on any platform; else the words of its usage.
guide_words() {
  local platform
  if grep -q '^answer_groups ' "$1"; then
    for platform in posix win32 dos; do
      bash "$1" --groups "$platform" 2>/dev/null | awk '{ print $1 }'
    done
  else
    awk 'NR > 1 && !/^#/ { exit } /^#   [^ ]/ { gsub(/[|]/, " "); for (i = 3; i <= NF; i++) print $i }' "$1"
  fi | LC_ALL=C sort -u
}

# unit_suite FILE NAME: NAME is SUITE.* for a suite of FILE's plain tests,
# or INSTANCE/SUITE.* for an instance of its parameterized ones.
unit_suite() {
  local text suite instance
  text=$(tr '\n' ' ' <"$1")
  [[ $2 =~ ^(([A-Za-z0-9_]+)/)?([A-Za-z0-9_]+)\.\*$ ]] || return 1
  instance=${BASH_REMATCH[2]} suite=${BASH_REMATCH[3]}
  if [ -z "$instance" ]; then
    grep -q -E "TEST(_F)?\\( *$suite," <<<"$text"
  else
    grep -q -E "TEST_P\\( *$suite," <<<"$text" &&
      grep -q -E "INSTANTIATE_TEST_SUITE_P\\( *$instance, *$suite," <<<"$text"
  fi
}

test_guide() {
  top=$(cd "$here/.." && pwd)
  local registered sources suites rows
  registered=$(cd "$top" && registered_tests)
  sources=$(cd "$top" && sed -n 's|.*${PROJECT_SOURCE_DIR}/\([^ )]*_test\.cc\).*|\1|p' \
    tests/CMakeLists.txt tests/*.cmake | LC_ALL=C sort -u)
  suites=$(sed -n 's/^suite: //p' "$top/tests/faults.txt" | LC_ALL=C sort -u)
  rows=$(guide_rows)
  [ -n "$rows" ] || { fail "tests/README.md: no table of where each behaviour is proven"; return; }
  local row place proof ctest faults file words word name group owner covered=""
  while IFS='|' read -r _ _ place ctest faults _; do
    read -r -a proof < <(grep -o '`[^`]*`' <<<"$place" | tr -d '`' | paste -sd' ')
    file=${proof[0]}
    [[ $file == */* ]] || file=tests/$file
    row="the row of ${proof[*]}"
    if [ ! -f "$top/$file" ]; then
      fail "$row: no file $file"
      continue
    fi
    words=""
    [[ $file == *.sh ]] && words=$(guide_words "$top/$file")
    for word in "${proof[@]:1}"; do
      grep -q -x -F -- "$word" <<<"$words" && pass "$row: $file has $word" ||
        fail "$row: $file has no group $word"
    done
    for name in $(grep -o '`[^`]*`' <<<"$ctest" | tr -d '`'); do
      if [[ $file == *_test.cc ]] && unit_suite "$top/$file" "$name"; then
        pass "$row: $name, a suite of its own"
        continue
      fi
      [[ $file == *_test.cc ]] && owner=qhint_tests || owner=$file
      group=${name#*.}
      if ! awk -v name="$name" -v owner="$owner" '$2 == owner &&
        ($1 == name || (name ~ /\.\*$/ && index($1, substr(name, 1, length(name) - 1)) == 1)) {
          found = 1 } END { exit !found }' <<<"$registered"; then
        if [ "$owner" = qhint_tests ]; then
          fail "$row: $name is no suite of $file, nor the unit tests' one test"
        else
          fail "$row: no test $name registered for $file"
        fi
      elif [ "$owner" != qhint_tests ] && [ "${#proof[@]}" -gt 1 ] && [ "$group" != "*" ] &&
        ! printf '%s\n' "${proof[@]:1}" | grep -q -x -F -- "$group"; then
        fail "$row: $name is not of the row's groups"
      else
        pass "$row: $name registered"
        covered+="$owner $name"$'\n'
      fi
    done
    for word in $(grep -o '`[^`]*`' <<<"$faults" | tr -d '`'); do
      grep -q -x -F -- "$word" <<<"$suites" && pass "$row: faults of the suite $word" ||
        fail "$row: no suite $word in tests/faults.txt"
    done
  done <<<"$rows"

  # Every registered test, and every unit-test source, has its row.
  local places
  places=$(awk -F'|' '{ print $3 }' <<<"$rows" | grep -o '^ `[^`]*`' | sed 's/^ `//; s/`$//; /\//!s|^|tests/|')
  while read -r name; do
    awk -v name="$name" '$2 == name ||
      ($2 ~ /\.\*$/ && index(name, substr($2, 1, length($2) - 1)) == 1) {
        found = 1 } END { exit !found }' <<<"$covered" &&
      pass "the test $name has its row" || fail "the test $name has no row in tests/README.md"
  done < <(awk '{ print $1 }' <<<"$registered" | LC_ALL=C sort -u)
  for file in $sources; do
    grep -q -x -F -- "$file" <<<"$places" && pass "$file has its row" ||
      fail "$file has no row in tests/README.md"
  done
}

run_group "$group"
