# Shared by the shell test scripts: a work folder removed at exit, counts
# of passed and failed checks, and the closing line that CTest shows.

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
