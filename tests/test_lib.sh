# Shared by the shell test scripts: their groups, a work folder removed at
# exit, counts of passed and failed checks, the closing line that CTest
# shows, and the closing screen's lines.
#
# Each script names its groups in $groups, one a line: the name, the
# platforms whose build it tests (posix, win32, dos, separated by commas),
# then the tools it drives besides bash and coreutils. That is the one list
# of them: tests/CMakeLists.txt asks for it (SCRIPT --groups PLATFORM), and
# the group's checks are the function test_NAME.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0

fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

pass() { passed=$((passed + 1)); }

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
