#!/usr/bin/env bash
# Makes the release files twice from the commit checked out in SOURCE, in
# two fresh clones, and wants the same bytes from both. Everything that
# could leak in differs between the two: the paths (of other lengths),
# the umask, the time zone, the file system where there is a second one
# (tmpfs, /dev/shm), and, when run as root, the user.
#
#   dist_test.sh SOURCE
set -u
source=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"

commit=$(git -C "$source" rev-parse HEAD) || { echo "FAIL: no commit"; exit 1; }
other=$work
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(stat -f -c %T /dev/shm)" != "$(stat -f -c %T "$work")" ]; then
  other=$(mktemp -d -p /dev/shm)
  trap 'rm -rf "$work" "$other"' EXIT
fi
one=$work/one
two=$other/a/much/longer/path/to/the/second/clone
for clone in "$one" "$two"; do
  git clone -q "$source" "$clone" && git -C "$clone" checkout -q "$commit" ||
    { echo "FAIL: cannot clone $source"; exit 1; }
done

(cd "$one" && umask 022 && TZ=UTC cmake --workflow --preset dist) \
  >"$work/one.log" 2>&1 || { fail "dist in the first clone"; tail -30 "$work/one.log"; }

# The second as nobody, where root can make it so.
as_other=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  mkdir "$other/home"
  chown -R nobody "$other/a" "$other/home"
  chmod 755 "$other"
  as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
    env HOME="$other/home")
fi
(cd "$two" && umask 077 &&
  "${as_other[@]}" env TZ=Pacific/Kiritimati cmake --workflow --preset dist) \
  >"$work/two.log" 2>&1 || { fail "dist in the second clone"; tail -30 "$work/two.log"; }

files=$(cd "$one/dist" 2>/dev/null && LC_ALL=C ls)
expected="SHA256SUMS
qhint-1.0.0-dos.zip
qhint-1.0.0-linux-x86_64.tar.gz
qhint-1.0.0-win64.zip
qhint_1.0.0_amd64.deb"
[ "$files" = "$expected" ] && pass || fail "dist/ holds: $(echo $files)"
[ "$(cd "$two/dist" 2>/dev/null && LC_ALL=C ls)" = "$files" ] && pass ||
  fail "the two dist/ folders hold different files"

for file in $files; do
  if cmp -s "$one/dist/$file" "$two/dist/$file"; then
    pass
  else
    fail "$file differs between the two builds"
  fi
done
(cd "$one/dist" && sha256sum --quiet -c SHA256SUMS) && pass ||
  fail "sha256sum -c SHA256SUMS"

# The .deb as released is as clean as the one cpack makes.
if command -v lintian >/dev/null; then
  report=$(lintian --display-info "$one/dist/qhint_1.0.0_amd64.deb" 2>&1 |
    grep -v '^running with root privileges')
  [ -z "$report" ] && pass || fail "lintian: $report"
fi
finish
