# shellcheck shell=bash
# Shared by the shell test scripts: their usage (tests/usage.sh), their groups, a work folder removed at
# exit, counts of passed and failed checks, the closing line that CTest
# shows, the closing screen's lines, the files below a folder, the screen
# of a key and the examples of a user's guide.
#
# Each script names its groups in $groups, one a line: the name, the
# platforms whose build it tests (posix, win32, dos, separated by commas),
# then the tools it drives besides bash and coreutils. That is the one list
# of them: tests/CMakeLists.txt asks for it (SCRIPT --groups PLATFORM), and
# the group's checks are the function test_NAME.

source "$(dirname "${BASH_SOURCE[0]}")/usage.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0

# fail WHAT and pass WHAT: the verdict of one check, named by the case it
# checked, so that the log says which broke and which ran. A check that
# passes unnamed is a fault of the script's own.
#
# With QHINT_STOP_AT_FAILURE set (the catalogue of faults sets it, which
# wants only whether a test fails), the first failed check ends the run
# there and then, with status 1: the checks after it, a distribution's
# whole build among them, would not change that verdict. Only a check of
# the script's own shell stops it; one in a subshell is counted as ever.
# It is kept from what the script runs: a test script or a package's
# build that a check runs must give its every verdict.
stop_at_failure=${QHINT_STOP_AT_FAILURE:-}
unset QHINT_STOP_AT_FAILURE
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
  if [ -n "$stop_at_failure" ] && [ "$BASHPID" = "$$" ]; then
    echo "$passed passed, $failed failed: stopped at the first failure (QHINT_STOP_AT_FAILURE)"
    exit 1
  fi
}

pass() {
  if [ "$#" -eq 0 ] || [ -z "$*" ]; then
    fail "a check passed without a name"
    return
  fi
  echo "ok: $*"
  passed=$((passed + 1))
}

# Prints the counts; the script's exit status says whether all passed. A
# run that checked nothing fails too: it would otherwise pass whatever the
# program did.
finish() {
  echo "$passed passed, $failed failed"
  if [ $((passed + failed)) -eq 0 ]; then
    echo "FAIL: nothing was checked"
    return 1
  fi
  [ "$failed" -eq 0 ]
}

# shellcheck disable=SC2154 # each script sets its own $groups
group_names() { awk 'NF { print $1 }' <<<"$groups"; }

# answer_groups ARGUMENT...: with --groups PLATFORM, prints the groups for
# that platform's build, each with its tools, and ends the script. A group
# without its function, or a function without its group, is an error.
answer_groups() {
  [ "${1:-}" = --groups ] || return 0
  local defined
  defined=$(sed -n 's/^test_\([A-Za-z0-9_-]*\)() .*/\1/p' "$0" | LC_ALL=C sort)
  if [ "$defined" != "$(group_names | LC_ALL=C sort)" ]; then
    echo "$0: the groups and the test_ functions differ:" >&2
    diff <(group_names | LC_ALL=C sort) <(printf '%s\n' "$defined") >&2
    exit 1
  fi
  local name platforms tools listed=0
  while read -r name platforms tools; do
    [ -n "$name" ] && [[ ,$platforms, == *,${2:-},* ]] || continue
    echo "$name${tools:+ $tools}"
    listed=$((listed + 1))
  done <<<"$groups"
  if [ "$listed" -eq 0 ]; then
    echo "$0: no group for the platform '${2:-}'" >&2
    exit 1
  fi
  exit 0
}

# run_group GROUP: the group's checks, then the counts. An unknown group is
# an error that names the groups there are.
run_group() {
  if ! group_names | grep -qxF -- "$1"; then
    echo "FAIL: no group '$1'; the groups are: $(group_names | paste -sd' ')"
    exit 2
  fi
  "test_$1"
  finish
}

# closing_screen SHOWN [LINE...]: the lines given, then the closing screen
# for a topic as it is shown, each ended by a line feed.
closing_screen() {
  local shown=$1
  shift
  printf '%s\n' "$@" "Quandrel Help V1.0+" "" \
    "Sorry, but \"$shown\" is not in my list..." "" \
    "Please write \"Qhint lst\" to get a list of commands " \
    "supported by this version." ""
}

# packagers_recipe FILE ANCHOR: the lines of the first ```text block of
# FILE's "## For packagers" after a line that ANCHOR (an awk regex)
# matches: a recipe for packagers, as a test runs it line by line.
packagers_recipe() {
  awk -v anchor="$2" '/^## For packagers$/ { section = 1; next }
    section && /^## / { exit }
    section && $0 ~ anchor { found = 1 }
    found && /^```text$/ { block = 1; next }
    block && /^```$/ { exit }
    block { print }' "$1"
}

# list_files DIR: every file below DIR, relative to it, sorted.
list_files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# key_screen KEY: the screen that the key KEY shows, as tests/keys.list
# has it; nothing for no key.
key_screen() { awk -v key="$1" '$1 == key { print $2 }' "$(dirname "${BASH_SOURCE[0]}")/keys.list"; }

# lst_differences GOT WANT: why the program's lst screen GOT is not the
# one written down, WANT (tests/expected/lst.txt, as the test expects it
# written): a failed check for each line that one holds and the other
# lacks, named with its key and with the file still to edit, since a
# topic's line there is written twice, in the program and by hand. Line
# ends and the order of the lines aside; what else differs the caller's
# own diff shows.
lst_differences() {
  local line
  while IFS= read -r line; do
    fail "lst: $(lst_line "$line") is on the program's lst screen but not in tests/expected/lst.txt: write it there by hand, as README.md's qhint lst shows it"
  done < <(lines_only_in "$1" "$2")
  while IFS= read -r line; do
    fail "lst: $(lst_line "$line") is in tests/expected/lst.txt but not on the program's lst screen: add it to CommandListScreen in screens/help_screens.h, and the key to app/topic_table.h"
  done < <(lines_only_in "$2" "$1")
}

# lines_only_in A B: the lines of the file A that the file B lacks, CRs
# left out.
lines_only_in() {
  LC_ALL=C comm -23 <(tr -d '\r' <"$1" | LC_ALL=C sort -u) <(tr -d '\r' <"$2" | LC_ALL=C sort -u)
}

# lst_line LINE: a line of the lst screen as the checks name it: "the
# line of the key KEY" (its command in small letters) where the line is a
# command's, and the line itself, quoted.
lst_line() {
  local key
  key=$(awk '$2 == "-" { print tolower($1) }' <<<"$1")
  echo "the line ${key:+of the key $key }'$1'"
}

# guide_examples GUIDE: the commands that a user's guide (DOS's or
# Windows') shows under "For example:", one a line, each without the
# words that say what it does.
guide_examples() {
  tr -d '\r' <"$1" | awk '/^For example:$/ { inside = 1; next }
    inside && /^    [^ ]/ { sub(/^    /, ""); sub(/  +.*$/, ""); print; seen = 1; next }
    inside && seen && !/^$/ { exit }'
}

# The checkers that decide many cases alike, here rather than inline in
# one script so that tests/harness_test.sh can feed them bad inputs.

# rows_in_other_colours COLOURS ROWS: the numbers (from 0) of the rows of
# a DOS screen dump's attributes, one row a line on standard input and
# each cell two hexadecimal digits, that hold a cell in other colours than
# COLOURS, or are not 80 cells long, or are missing from the ROWS there
# must be; each number followed by a blank.
rows_in_other_colours() {
  awk -v c="$1" -v rows="$2" '
    { s = $0; gsub(c, "", s) }
    s != "" || length($0) != 160 { printf "%s ", NR - 1 }
    END { for (i = NR; i < rows; i++) printf "%s ", i }'
}

# cache_has CACHE ENTRY: the CMake cache file CACHE sets ENTRY
# (NAME:TYPE=VALUE) exactly so.
cache_has() { grep -q -x -F -- "$2" "$1"; }

# is_crlf_text FILE: a text file that DOS and Windows show alike: every
# line ended in CR LF, no byte outside printable ASCII but the tab. No
# line other than that (grep's status 1), and no file at all is no text.
is_crlf_text() {
  LC_ALL=C grep -q -v $'^[ -~\t]*\r$' "$1" 2>/dev/null
  [ "$?" -eq 1 ]
}

# windows_mangles TOPIC: on Windows (QHINT_SYSTEM=windows), what reaches
# the program is a command line rebuilt from the arguments, which by the
# DOS rule splits at blanks and control characters and takes quotes for
# its own: only a topic of plain characters arrives unchanged. Elsewhere
# every topic does.
windows_mangles() {
  [ "${QHINT_SYSTEM:-}" = windows ] && [[ $1 == *[^A-Za-z0-9./?]* ]]
}
