#!/usr/bin/env bash
# The test command of CONTRIBUTING.md as the two users that most often run it on a
# machine of their own, besides a root with every capability:
#
#   root without CAP_SYS_ADMIN, as a container's root is, which may not
#   make a mount namespace alone; in this checkout, whose build it
#   brings up to date;
#
#   an ordinary user (qhint-ci, made when missing) with the PATH that
#   Debian 13 gives one, which has no /usr/sbin, in a clone of the commit
#   checked out here that the user owns, removed at the end.
#
#   tests/other_users.sh [PRESET...]
#
# PRESET... are the workflows run each way, test (CONTRIBUTING.md's) by
# default. Runs as root, with every test required to run (QHINT_REQUIRE_TOOLS=1),
# each way with the job count of tests/jobs.sh, which the ordinary user's
# otherwise empty environment is given too.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/usage.sh
usage_unless 0 "" "$@"
export QHINT_REQUIRE_TOOLS=1
source tests/jobs.sh
if [ "$(id -u)" -ne 0 ]; then
  echo "other_users.sh: runs as root" >&2
  exit 2
fi
[ "$#" -gt 0 ] || set -- test

for preset in "$@"; do
  echo "== the $preset workflow, as root without CAP_SYS_ADMIN"
  setpriv --bounding-set=-sys_admin --inh-caps=-sys_admin \
    cmake --workflow --preset "$preset"
done

echo "== the same, as an ordinary user with Debian's default PATH"
user=qhint-ci
id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
git clone -q --no-hardlinks . "$dir/qhint"
git -C "$dir/qhint" checkout -q "$(git rev-parse HEAD)"
chown -R "$user:" "$dir/qhint"
setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
  env -i HOME="$home" USER="$user" LOGNAME="$user" TERM="${TERM:-dumb}" \
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games QHINT_REQUIRE_TOOLS=1 \
  QHINT_JOBS="$QHINT_JOBS" CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL" \
  CTEST_PARALLEL_LEVEL="$CTEST_PARALLEL_LEVEL" \
  bash -c 'cd "$1" && shift && for preset; do cmake --workflow --preset "$preset" || exit; done' \
  - "$dir/qhint" "$@"
