#!/bin/sh
# Rewrites a package that cpack made so that its bytes depend on its
# contents alone: entries in the order of their names (cpack takes the
# order in which the file system lists them), owned by root, dated
# SOURCE_DATE_EPOCH, modes as the files have them.
#
#   canonical.sh PACKAGE      (a .deb, .tar.gz or .zip; SOURCE_DATE_EPOCH set)
set -eu
package=$1
: "${SOURCE_DATE_EPOCH:?}"
export LC_ALL=C TZ=UTC
umask 022
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
out=$tree/$(basename "$package")

case $package in
  *.deb)
    # dpkg-deb sorts the entries and dates them from SOURCE_DATE_EPOCH;
    # the list of checksums that cpack wrote is in the file system's order.
    dpkg-deb --raw-extract "$package" "$tree/x"
    sort -k 2 -o "$tree/x/DEBIAN/md5sums" "$tree/x/DEBIAN/md5sums"
    dpkg-deb --root-owner-group -Zgzip -z9 --build "$tree/x" "$out" >/dev/null
    ;;
  *.tar.gz)
    mkdir "$tree/x"
    tar -xpzf "$package" -C "$tree/x"
    # shellcheck disable=SC2046 # the top folder's name, which has no blank
    tar -cf - -C "$tree/x" --sort=name --format=gnu --owner=0 --group=0 \
      --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" $(ls "$tree/x") |
      gzip -9n >"$out"
    ;;
  *.zip)
    # zip -X leaves out the owner and the extra time fields; each name is
    # given in order, folders among them, and zip takes them as given.
    mkdir "$tree/x"
    (cd "$tree/x" && cmake -E tar xf "$package" &&
      find . -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
      find . -mindepth 1 | sed 's|^\./||' | sort | zip -X -q -@ "$out")
    ;;
  *)
    echo "canonical.sh: no rule for $package" >&2
    exit 2
    ;;
esac
mv "$out" "$package"
