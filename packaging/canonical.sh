#!/bin/sh
# Rewrites a package that cpack made so that its bytes depend on its
# contents alone: entries in the order of their names (cpack takes the
# order in which the file system lists them), owned by root, dated
# SOURCE_DATE_EPOCH, modes as the files have them.
#
#   canonical.sh PACKAGE      (a .deb, .rpm, .tar.gz or .zip;
#                              SOURCE_DATE_EPOCH set)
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
    # dpkg-deb sorts the entries and dates them from SOURCE_DATE_EPOCH.
    # What cpack wrote of the files depends on the file system: the list
    # of checksums comes in its order, and the installed size counts the
    # blocks of its folders. The size is counted as dpkg-gencontrol counts
    # it: each file in KiB rounded up, each folder and link as 1, the
    # package's top folder and its DEBIAN among them (whose files are
    # written after the count).
    dpkg-deb --raw-extract "$package" "$tree/x"
    sort -k 2 -o "$tree/x/DEBIAN/md5sums" "$tree/x/DEBIAN/md5sums"
    size=$(cd "$tree/x" && find . -path './DEBIAN/*' -prune -o \
      \( -type f -printf '%s\n' -o -printf '1\n' \) |
      awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
    sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$tree/x/DEBIAN/control"
    dpkg-deb --root-owner-group -Zgzip -z9 --build "$tree/x" "$out" >/dev/null
    ;;
  *.rpm)
    # rpm writes the files in the order of their names and dates the
    # package from SOURCE_DATE_EPOCH (packaging/posix.cmake): nothing to do.
    exit 0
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
