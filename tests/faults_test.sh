#!/usr/bin/env bash
# The runner of the catalogue of faults (tests/faults.sh), on catalogues
# of its own, whose verdicts are known.
#
#   faults_test.sh GROUP
#   faults_test.sh --groups PLATFORM
#
# script: faults of tests/need.sh, of the `script` suite, so that no
# build is needed: a fault that survives fails the run and is named; one
# that is caught passes; a command that several faults share runs once
# without a fault, and the faults are dealt out to copies; a text to find that is not there, or there
# twice, an unknown suite, and a copy whose repository is broken.
# built: faults of a small project of its own with suites that build in
# a moment: a fault its tests miss fails the run though the suite builds,
# one they catch or the build catches passes; a suite whose tests fail
# without a fault, a regex of tests that matches none, a build that a
# fault broke for good, a suite that cannot be configured (whatever runs
# beside it), and a script fault whose command fails without the fault,
# are errors; every dist fault, dealt out to copies, gets its verdict,
# and each copy takes one file's faults in a row; a suite's tests are
# not run first without a fault only where a stamp stands for the very
# commit the checkout holds, unchanged (tests/proven.sh); the suites side
# by side each build with their share of the jobs.
# records: each escape of a record's text (\n, \t, \\) finds what it
# stands for, a file's last line feed among it, and any other backslash,
# or a replacement that is the text itself, is an error.
# rerun: a second run over the same copies, after a change to the
# project between, gives its verdicts on the code as it is then: a file
# changed is changed in the copy, and one no longer tracked is gone.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
script  posix  git
built   posix  git cmake
records posix  git cmake
rerun   posix  git cmake
'
answer_groups "$@"
usage_unless 1 1 "$@"

# run NAME WANT_STATUS [WORK [ARGUMENT...]]: the runner ($runner) on
# $work/NAME.txt, its copies in WORK ($work/copies by default), one suite
# at a time unless the ARGUMENTs say otherwise; its output in
# $work/NAME.out.
runner=$here/faults.sh
run() {
  local name=$1 want=$2 copies=${3:-$work/copies}
  shift $(($# < 3 ? $# : 3))
  bash "$runner" --catalogue "$work/$name.txt" --work "$copies" --jobs 1 "$@" \
    >"$work/$name.out" 2>&1
  local status=$?
  if [ "$status" -eq "$want" ]; then
    pass "$name: the runner's status is $want"
  else
    fail "$name: the runner's status is $status, not $want; it said:"
    cat "$work/$name.out"
  fi
}

# said NAME TEXT: the runner's output has a line with TEXT.
said() {
  grep -q -F -- "$2" "$work/$1.out" && pass "$1: the runner said: $2" || fail "$1: the runner never said: $2"
}

# fault SUITE FAULT FILE FIND REPLACE [TESTS]: a record of the catalogue.
fault() {
  printf 'fault: %s\nfile: %s\nfind: %s\nreplace: %s\nsuite: %s\n' "$2" "$3" "$4" "$5" "$1"
  [ "$#" -lt 6 ] || printf 'tests: %s\n' "$6"
  echo
}

test_script() {
  # The command that catches a fault of need.sh: a missing tool skips.
  skips='env -u QHINT_REQUIRE_TOOLS bash tests/need.sh qhint-no-such-tool -- true; test $? -eq 77'

  # entry FAULT FIND REPLACE: a record of the script suite, on tests/need.sh.
  entry() { fault script "$1" tests/need.sh "$2" "$3" "$skips"; }
  caught=$(entry "a missing tool passes" "  exit 77" "  exit 0")
  survives=$(entry "a comment reworded" "# The command of a test that drives" "# The command of a test driving")

  printf '# a comment\n\n%s\n' "$caught" >"$work/caught.txt"
  run caught 0
  said caught "caught (script): a missing tool passes"

  printf '%s\n\n%s\n' "$caught" "$survives" >"$work/survivor.txt"
  run survivor 1
  said survivor "SURVIVED (script): a comment reworded"
  said survivor "these faults survived:"
  grep -q 'SURVIVED.*a missing tool passes' "$work/survivor.out" 2>/dev/null &&
    fail "survivor: the fault that is caught was named as a survivor" ||
    pass "survivor: the fault that is caught is not named as a survivor"

  # A command that two faults share runs once without a fault, then once
  # for each; and the two faults, dealt out to two copies, one in each.
  local counting="echo ran >>$work/count; $skips"
  {
    fault script "a missing tool passes" tests/need.sh "  exit 77" "  exit 0" "$counting"
    echo
    fault script "a missing tool passes, once more" tests/need.sh "  exit 77" "  exit 0" "$counting"
  } >"$work/shared.txt"
  run shared 0 "$work/copies-shared" --copies 2
  [ "$(wc -l <"$work/count")" -eq 3 ] && pass "shared: the command ran once without a fault, once for each" ||
    fail "shared: the command ran $(wc -l <"$work/count") times, not 3"
  grep -q "caught (script): a missing tool passes, by" "$work/copies-shared/script-0/verdicts" 2>/dev/null &&
    grep -q "caught (script): a missing tool passes, once more" "$work/copies-shared/script-1/verdicts" 2>/dev/null &&
    pass "shared: each copy put in one of the two faults" || fail "shared: the faults were not dealt out to two copies"

  entry "a text that is not there" "qhint-never-written-here" "x" >"$work/absent.txt"
  run absent 2
  said absent "occurs 0 times"

  entry "a text that is there twice" "exit" "quit" >"$work/twice.txt"
  run twice 2
  said twice "not once"

  # shellcheck disable=SC2001 # one line of several, which ${//} cannot anchor
  sed 's/^suite: script$/suite: no-such-suite/' <<<"$caught" >"$work/suite.txt"
  run suite 2
  said suite "no suite 'no-such-suite'"

  printf 'fault: no file named\nfind: x\nreplace: y\nsuite: script\n' >"$work/incomplete.txt"
  run incomplete 2
  said incomplete "no 'file:' line"

  # Copies inside a checkout of their own, as build/faults is: a copy whose
  # repository is broken is made anew, and git never takes the checkout
  # around it for the copy (it would reset, commit and clean there).
  outer=$work/outer
  git init -q "$outer" && echo kept >"$outer/untracked"
  cp "$work/caught.txt" "$work/built.txt"
  cp "$work/caught.txt" "$work/broken.txt"
  run built 0 "$outer/faults"
  echo garbage >"$outer/faults/script/src/.git/HEAD"
  run broken 0 "$outer/faults"
  said broken "caught (script): a missing tool passes"
  git -C "$outer" rev-parse -q --verify HEAD >/dev/null &&
    fail "broken copy: the checkout around it got a commit" ||
    pass "broken copy: the checkout around it has no commit"
  [ -z "$(git -C "$outer" ls-files)" ] && pass "broken copy: the checkout around it has nothing staged" ||
    fail "broken copy: files were staged in the checkout around it"
  [ "$(cat "$outer/untracked" 2>/dev/null)" = kept ] && pass "broken copy: a file of the checkout around it is kept" ||
    fail "broken copy: a file of the checkout around it is gone"
}

# A project of its own, in a repository of its own beside the runner's
# copy (which takes the checkout it serves from where it lies): suites
# that configure and build in a moment, each a workflow preset. Its test
# `value` reads value.txt; make.sh, the build, fails once it has been
# told to (a stamp in the build folder), as a build broken for good does;
# notes.txt nothing reads.
make_project() {
  local top=$work/project suite presets=""
  mkdir -p "$top/tests"
  cp "$here/faults.sh" "$here/usage.sh" "$here/proven.sh" "$here/pool.sh" "$here/jobs.sh" "$top/tests/"
  cat >"$top/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(project NONE)
enable_testing()
if(UNCONFIGURABLE)
  message(FATAL_ERROR "this suite cannot be configured")
endif()
add_custom_target(made ALL COMMAND sh ${CMAKE_SOURCE_DIR}/make.sh ${CMAKE_BINARY_DIR})
add_test(NAME value COMMAND sh ${CMAKE_SOURCE_DIR}/check.sh ${WANT})
add_test(NAME other COMMAND true)
CMAKE
  printf 'echo "$QHINT_JOBS $CMAKE_BUILD_PARALLEL_LEVEL $CTEST_PARALLEL_LEVEL" >"$1/jobs"\n[ ! -e "$1/broken" ] || exit 1\nexit 0\n' >"$top/make.sh"
  printf 'grep -qx "$1" "$(dirname "$0")/value.txt"\n' >"$top/check.sh"
  echo good >"$top/value.txt"
  printf 'a note\nanother note\n' >"$top/notes.txt"
  echo build/ >"$top/.gitignore"
  # Each suite: its name and its cache variables, as JSON.
  while read -r suite variables; do
    presets+="${presets:+,}"$'\n'"$(printf '{"name": "%s", "binaryDir": "${sourceDir}/build/%s", "cacheVariables": %s}' \
      "$suite" "$suite" "$variables")"
  done <<'SUITES'
good {"WANT": "good"}
failing {"WANT": "bad"}
unconfigurable {"UNCONFIGURABLE": "ON"}
dist {"WANT": "good"}
SUITES
  # each TEXT: TEXT for every suite, @ its name, joined by commas.
  each() {
    local suite
    for suite in good failing unconfigurable dist; do echo "${1//@/$suite}"; done | paste -sd,
  }
  {
    printf '{"version": 6, "configurePresets": [%s],\n' "$presets"
    for kind in build test; do
      printf '"%sPresets": [%s],\n' "$kind" "$(each '{"name": "@", "configurePreset": "@"}')"
    done
    printf '"workflowPresets": [%s]}\n' "$(each '{"name": "@", "steps": [{"type": "configure", "name": "@"}, {"type": "build", "name": "@"}, {"type": "test", "name": "@"}]}')"
  } >"$top/CMakePresets.json"
  git -C "$top" init -q
  commit_project project
  runner=$top/tests/faults.sh
}

# commit_project MESSAGE: the project's changes committed.
commit_project() {
  git -C "$work/project" add -A &&
    git -C "$work/project" -c user.name=test -c user.email=test@localhost commit -q -m "$1"
}

test_built() {
  make_project
  local copies=$work/copies-built

  # A suite that builds: each fault caught by its tests or by the build,
  # or, missed by both, a survivor that fails the run.
  {
    fault good "the value is wrong" value.txt good bad '^value$'
    fault good "a note reworded" notes.txt "another note" "one more note" '^value$'
    fault good "the build fails" make.sh "exit 0" "exit 1" '^value$'
  } >"$work/missed.txt"
  run missed 1 "$copies"
  said missed "caught (good): the value is wrong, by ^value$"
  said missed "caught (good): the build fails, by the build"
  said missed "SURVIVED (good): a note reworded"
  said missed "these faults survived:"

  # What was broken before any fault cannot catch one.
  fault failing "the value is wrong" value.txt good bad '^value$' >"$work/unfaulted.txt"
  run unfaulted 2 "$copies"
  said unfaulted "ERROR failing: the copy without a fault fails its tests"

  # A regex of tests that matches none, beside one that matches.
  {
    fault good "the value is wrong" value.txt good bad '^value$'
    fault good "a note reworded" notes.txt "another note" "one more note" '^valeu$'
  } >"$work/no-test.txt"
  run no-test 2 "$copies"
  said no-test "no test matches the tests of 'a note reworded': ^valeu$"

  # A fault that leaves the build broken once it is taken out again.
  {
    fault good "the build breaks for good" make.sh "exit 0" 'touch "$1/broken"; exit 1' '^value$'
    fault good "a note reworded" notes.txt "another note" "one more note" '^value$'
  } >"$work/broken-build.txt"
  run broken-build 2 "$work/copies-broken"
  said broken-build "ERROR good: the copy without a fault no longer builds, after: the build breaks for good"

  # A suite that cannot be run fails the run, whatever runs beside it and
  # whichever ends first.
  {
    fault unconfigurable "the value is wrong" value.txt good bad '^value$'
    fault good "the value is wrong" value.txt good bad '^value$'
    fault dist "the value is wrong" value.txt good bad '^value$'
  } >"$work/side.txt"
  local jobs
  for jobs in 1 2 3; do
    cp "$work/side.txt" "$work/side-$jobs.txt"
    run "side-$jobs" 2 "$copies" --jobs "$jobs"
    said "side-$jobs" "ERROR unconfigurable: the copy without a fault does not build"
    said "side-$jobs" "faults.sh: a suite could not be run"
  done

  # The dist suite's faults, dealt out to three copies: each gets its
  # verdict once, and a survivor of any copy is named.
  {
    fault dist "the value is wrong" value.txt good bad '^value$'
    fault dist "a note reworded" notes.txt "another note" "one more note" '^value$'
    fault dist "the first note reworded" notes.txt "a note" "a first note" '^value$'
    fault dist "the build fails" make.sh "exit 0" "exit 1" '^value$'
  } >"$work/copies.txt"
  run copies 1 "$copies" --copies 3
  said copies "faults.sh: 4 faults of 1 suites"
  said copies "SURVIVED (dist): a note reworded"
  said copies "SURVIVED (dist): the first note reworded"
  [ "$(grep -c -e '^caught (dist)' -e '^SURVIVED (dist)' "$work/copies.out")" -eq 4 ] &&
    pass "copies: one verdict for each fault" ||
    fail "copies: not one verdict for each fault: $(grep -e '^caught' -e '^SURVIVED' "$work/copies.out")"
  sed -n '/these faults survived:/,$p' "$work/copies.out" >"$work/survivors"
  grep -q "dist: a note reworded" "$work/survivors" && grep -q "dist: the first note reworded" "$work/survivors" &&
    pass "copies: both survivors named" || fail "copies: not both survivors named: $(cat "$work/survivors")"

  # Faults of two files, given turn about, dealt out to two copies: each
  # copy takes one file's faults, one after the other.
  {
    fault dist "the value is wrong" value.txt good bad '^value$'
    fault dist "a note reworded" notes.txt "another note" "one more note" '^value$'
    fault dist "the value is empty" value.txt good "" '^value$'
    fault dist "the first note reworded" notes.txt "a note" "a first note" '^value$'
  } >"$work/rows.txt"
  run rows 1 "$work/copies-rows" --copies 2
  local copy
  for copy in 0 1; do
    sed -n 's/^\(caught\|SURVIVED\) (dist): \([^,(]*\).*/\2/p' "$work/copies-rows/dist-$copy/verdicts" |
      sed 's/ *$//' | paste -sd'|' - >"$work/rows-$copy"
  done
  [ "$(cat "$work/rows-0")" = "a note reworded|the first note reworded" ] &&
    [ "$(cat "$work/rows-1")" = "the value is wrong|the value is empty" ] &&
    pass "rows: each copy takes the faults of one file in a row" ||
    fail "rows: the copies took: $(cat "$work/rows-0"); $(cat "$work/rows-1")"

  # A suite whose tests fail without a fault is still an error with a
  # stamp of another commit, or of this one with a file changed since;
  # with a stamp of the commit the checkout holds, its tests are not run
  # again first, and the fault (which makes them pass) survives.
  source "$here/proven.sh"
  local top=$work/project commit
  commit=$(git -C "$top" rev-parse HEAD)
  fault failing "the value is wrong" value.txt good bad '^value$' >"$work/stamp.txt"
  env -u QHINT_REQUIRE_TOOLS bash -c 'source "$1/tests/proven.sh" && proven_mark "$1" failing' _ "$top"
  [ ! -e "$top/build/proven/failing" ] && pass "stamp: none made where a test may have been skipped" ||
    fail "stamp: made without QHINT_REQUIRE_TOOLS"
  mkdir -p "$top/build/proven"
  echo "failing 0000000000000000000000000000000000000000" >"$top/build/proven/failing"
  cp "$work/stamp.txt" "$work/stamp-other.txt"
  run stamp-other 2 "$work/copies-stamp"
  said stamp-other "ERROR failing: the copy without a fault fails its tests"
  QHINT_REQUIRE_TOOLS=1 proven_mark "$top" failing
  [ "$(cat "$top/build/proven/failing")" = "failing $commit" ] && pass "stamp: made for the commit" ||
    fail "stamp: not made for the commit: $(cat "$top/build/proven/failing")"
  echo changed >>"$top/notes.txt"
  cp "$work/stamp.txt" "$work/stamp-changed.txt"
  run stamp-changed 2 "$work/copies-stamp"
  said stamp-changed "ERROR failing: the copy without a fault fails its tests"
  git -C "$top" checkout -q -- notes.txt
  cp "$work/stamp.txt" "$work/stamp-trusted.txt"
  run stamp-trusted 1 "$work/copies-stamp"
  said stamp-trusted "SURVIVED (failing): the value is wrong"
  grep -q "passed on this commit already" "$work/copies-stamp/failing.log" &&
    pass "stamp-trusted: the log says why the tests were not run first" ||
    fail "stamp-trusted: the log does not say why the tests were not run first"
  rm -rf "$top/build/proven"

  # Two suites at a time, of eight jobs: each builds with four.
  fault good "the value is wrong" value.txt good bad '^value$' >"$work/shares.txt"
  QHINT_JOBS=8 run shares 0 "$work/copies-shares" --jobs 2
  [ "$(cat "$work/copies-shares/good/src/build/good/jobs" 2>/dev/null)" = "4 4 4" ] &&
    pass "shares: a suite built with its share of the jobs" ||
    fail "shares: a suite built with: $(cat "$work/copies-shares/good/src/build/good/jobs" 2>/dev/null)"

  # A script fault's command must pass without the fault.
  fault script "the value is wrong" value.txt good bad 'false' >"$work/script-fails.txt"
  run script-fails 2 "$copies"
  said script-fails "ERROR script: the command fails without the fault: false"
}

test_records() {
  make_project
  local top=$work/project copies=$work/copies-records
  printf 'one\ttwo\nback\\slash\nthe last line\n' >"$top/odd.txt"
  commit_project "a file of tabs, backslashes and a last line feed"
  # Each a script fault whose command fails only where the text that the
  # escape stands for was found and replaced.
  {
    fault script "a tab found" odd.txt 'one\ttwo' 'one two' "grep -q \"\$(printf 'one\\ttwo')\" odd.txt"
    fault script "a backslash found" odd.txt 'back\\slash' 'backslash' "grep -qF 'back\\slash' odd.txt"
    fault script "two lines found" odd.txt 'two\nback' 'two back' "[ \"\$(wc -l <odd.txt)\" -eq 3 ]"
    fault script "the last line feed found" odd.txt 'line\n' 'line' "[ \"\$(tail -c 1 odd.txt | od -An -c | tr -d ' ')\" = '\\n' ]"
  } >"$work/escapes.txt"
  run escapes 0 "$copies"
  local name
  for name in "a tab found" "a backslash found" "two lines found" "the last line feed found"; do
    said escapes "caught (script): $name"
  done

  fault script "an unknown escape" odd.txt 'one\qtwo' 'x' true >"$work/unknown-escape.txt"
  run unknown-escape 2 "$copies"
  said unknown-escape "a backslash that is no \n, \t or \\"

  fault script "nothing changed" value.txt good good 'grep -qx good value.txt' >"$work/no-op.txt"
  run no-op 2 "$copies"
  said no-op "the replacement is the text itself"
}

test_rerun() {
  make_project
  local top=$work/project copies=$work/copies-rerun
  echo gone >"$top/gone.txt"
  commit_project "a file that will go"
  fault good "the value is wrong" value.txt good bad '^value$' >"$work/first.txt"
  run first 0 "$copies"
  said first "caught (good): the value is wrong"

  # The test made blind, the file untracked, between the two runs: the
  # fault now survives, and the copy holds no gone.txt.
  printf 'exit 0\n' >"$top/check.sh"
  git -C "$top" rm -q gone.txt
  commit_project "the test that sees nothing, and gone.txt gone"
  cp "$work/first.txt" "$work/second.txt"
  run second 1 "$copies"
  said second "SURVIVED (good): the value is wrong"
  [ ! -e "$copies/good/src/gone.txt" ] && pass "second: a file no longer tracked is gone from the copy" ||
    fail "second: a file no longer tracked is still in the copy"
}

run_group "$1"
