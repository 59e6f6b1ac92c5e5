#!/usr/bin/env bash
# Makes the release files twice from the commit checked out in SOURCE, in
# two fresh clones at paths of different lengths, with different umasks
# and time zones, and, when run as root, as another user, and wants the
# same bytes from both.
#
#   dist_test.sh SOURCE
set -u
source=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"

commit=$(git -C "$source" rev-parse HEAD) || { echo "FAIL: no commit"; exit 1; }
one=$work/one
two=$work/a/much/longer/path/to/the/second/clone
for clone in "$one" "$two"; do
  git clone -q "$source" "$clone" && git -C "$clone" checkout -q "$commit" ||
    { echo "FAIL: cannot clone $source"; exit 1; }
done

(cd "$one" && umask 022 && TZ=UTC cmake --workflow --preset dist) \
  >"$work/one.log" 2>&1 || { fail "dist in the first clone"; tail -30 "$work/one.log"; }
# The second as nobody, where root can make it so.
as_other=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  mkdir "$work/home"
  chown -R nobody "$work/a" "$work/home"
  chmod 755 "$work"
  as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
    env HOME="$work/home")
fi
(cd "$two" && umask 077 &&
  "${as_other[@]}" env TZ=Pacific/Kiritimati cmake --workflow --preset dist) \
  >"$work/two.log" 2>&1 || { fail "dist in the second clone"; tail -30 "$work/two.log"; }

files=$(cd "$one/dist" 2>/dev/null && LC_ALL=C ls)
expected="qhint-1.0.0-dos.zip
qhint-1.0.0-linux-x86_64.tar.gz
qhint-1.0.0-win64.zip
qhint_1.0.0_amd64.deb
SHA256SUMS"
if [ "$(LC_ALL=C sort <<<"$files")" = "$(LC_ALL=C sort <<<"$expected")" ]; then
  pass
else
  fail "dist/ holds: $(echo $files)"
fi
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
finish
