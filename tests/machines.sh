# shellcheck shell=bash
# machine_rows: the rows of the table of Linux machines, cmake/machines.txt,
# without its comments, for a script to read its columns from:
#   DEBIAN RPM UNAME TRIPLET MUSL QEMU DESCRIPTION
machine_rows() {
  grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$(dirname "${BASH_SOURCE[0]}")/../cmake/machines.txt"
}
