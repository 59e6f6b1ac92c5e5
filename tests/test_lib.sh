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

# need TOOL...: a test whose tools are not all installed is skipped, and
# says which are missing; CTest takes exit status 77 as skipped. Where
# every test must run (QHINT_REQUIRE_TOOLS=1, as in CI) it fails instead.
need() {
  local tool missing=()
  for tool; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ -n "${QHINT_REQUIRE_TOOLS:-}" ]; then
    echo "FAIL: not installed, and every test must run: ${missing[*]}"
    exit 1
  fi
  echo "SKIPPED: not installed: ${missing[*]}"
  exit 77
}
