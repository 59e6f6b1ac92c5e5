# shellcheck shell=bash
# The table of targets, cmake/machines.txt, for a script to read its
# columns from.
#
# target_rows: its rows without its comments:
#   TARGET KIND OF BUILD TRIPLET MACHINE RPM MUSL QEMU WINGET SCOOP PACMAN
#   DESCRIPTION
target_rows() {
  grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$(dirname "${BASH_SOURCE[0]}")/../cmake/machines.txt"
}

# machine_rows: the Linux machines' alone, as
#   DEBIAN RPM UNAME TRIPLET MUSL QEMU DESCRIPTION
# where DEBIAN is the target's name without its linux- and UNAME its
# machine.
machine_rows() {
  target_rows | awk '$2 == "linux" {
    description = $0
    for (i = 1; i < 13; i++) sub(/^[^ \t]+[ \t]+/, "", description)
    print substr($1, 7), $7, $6, $5, $8, $9, description
  }'
}

# release_files VERSION: the files that every release holds, one a line,
# in the order of the table: for each target of it that the dist builds,
# for a Linux machine the .deb of its Debian name, the .rpm of its rpm
# name and the tarball of its machine; for Windows a zip and an
# installer, for DOS a zip, of its machine; then the sums and the source
# tarball. The files that the release address or the signing key add
# come after them, from release_url_files, and the signatures (.asc).
release_files() {
  local version=$1 target kind of machine rpm
  while read -r target kind of _ _ machine rpm _; do
    [ "$of" = - ] || continue
    case $kind in
      linux)
        echo "qhint_${version}_${target#linux-}.deb"
        echo "qhint-$version-1.$rpm.rpm"
        echo "qhint-$version-linux-$machine.tar.gz"
        ;;
      windows) printf '%s\n' "qhint-$version-$machine.zip" "qhint-$version-$machine.msi" ;;
      dos) echo "qhint-$version-$machine.zip" ;;
      *) echo "no files known for $target, of the kind $kind" ;;
    esac
  done < <(target_rows)
  printf '%s\n' SHA256SUMS "qhint-$version.tar.gz"
}

# release_url_files: the files that the release address adds: the
# Windows package managers' manifests and Arch's PKGBUILD.
release_url_files() {
  printf '%s\n' winget/Quandrel.Qhint.yaml winget/Quandrel.Qhint.installer.yaml \
    winget/Quandrel.Qhint.locale.en-US.yaml scoop/qhint.json arch/PKGBUILD
}
