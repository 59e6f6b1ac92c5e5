#!/usr/bin/env bash
# The command of a test that drives tools which may not be installed:
#
#   need.sh TOOL... -- [COMMAND...]
#
# runs COMMAND when every TOOL is on the PATH. Otherwise the test is
# skipped (exit status 77, which CTest takes as skipped) and says which
# tools are missing; where every test must run (QHINT_REQUIRE_TOOLS=1, as
# in CI) it fails instead. Without a COMMAND there was nothing to run when
# the build was configured, for want of the tools: if they are there now,
# the test fails and asks for a new configure.
set -u

# The system's programs too, which a user's PATH lacks (Debian's has no
# /usr/sbin) and the tools driven may need: dpkg runs ldconfig and
# start-stop-daemon, the DOS tests mkfs.fat.
PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
export PATH

tools=()
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
  tools+=("$1")
  shift
done
if [ "$#" -eq 0 ]; then
  source "$(dirname "$0")/usage.sh"
  usage
fi
[ "$#" -gt 0 ] && shift

missing=()
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ -n "${QHINT_REQUIRE_TOOLS:-}" ]; then
    echo "FAIL: not installed, and every test must run: ${missing[*]}"
    exit 1
  fi
  echo "SKIPPED: not installed: ${missing[*]}"
  exit 77
fi
if [ "$#" -eq 0 ]; then
  echo "FAIL: ${tools[*]} installed since the build was configured: configure it again"
  exit 1
fi
exec "$@"
