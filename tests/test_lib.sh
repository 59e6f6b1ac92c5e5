# Shared by the shell test scripts: a work folder removed at exit, counts
# of passed and failed checks, the closing line that CTest shows, and the
# closing screen's lines.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0

fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

pass() { passed=$((passed + 1)); }

# Prints the counts; the script's exit status says whether all passed.
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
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
