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
