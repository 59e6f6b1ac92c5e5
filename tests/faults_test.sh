#!/usr/bin/env bash
# The runner of the catalogue of faults (tests/faults.sh), on catalogues
# of its own: a fault that survives fails the run and is named; one that
# is caught passes; a text to find that is not there, or there twice, and
# an unknown suite, are errors. The faults are in tests/need.sh, of the
# `script` suite, so that no build is needed.
#
#   faults_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
usage_unless 0 0 "$@"

# The command that catches a fault of need.sh: a missing tool skips.
skips='env -u QHINT_REQUIRE_TOOLS bash tests/need.sh qhint-no-such-tool -- true; test $? -eq 77'

# entry FAULT FIND REPLACE: a record of the script suite, on tests/need.sh.
entry() {
  printf 'fault: %s\nfile: tests/need.sh\nfind: %s\nreplace: %s\nsuite: script\ntests: %s\n\n' \
    "$1" "$2" "$3" "$skips"
}
caught=$(entry "a missing tool passes" "  exit 77" "  exit 0")
survives=$(entry "a comment reworded" "# The command of a test that drives" "# The command of a test driving")

# run NAME WANT_STATUS [WORK]: the runner on $work/NAME.txt, its copies
# in WORK ($work/copies by default); its output in $work/NAME.out.
run() {
  bash "$here/faults.sh" --catalogue "$work/$1.txt" --work "${3:-$work/copies}" --jobs 1 \
    >"$work/$1.out" 2>&1
  local status=$?
  if [ "$status" -eq "$2" ]; then
    pass "$1: the runner's status is $2"
  else
    fail "$1: the runner's status is $status, not $2; it said:"
    cat "$work/$1.out"
  fi
}

# said NAME TEXT: the runner's output has a line with TEXT.
said() {
  grep -q -F -- "$2" "$work/$1.out" && pass "$1: the runner said: $2" || fail "$1: the runner never said: $2"
}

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

finish
