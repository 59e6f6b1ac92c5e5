#!/usr/bin/env bash
# Installs the Debian packages that a suite needs and the machine lacks;
# quick, and quiet, when it lacks none. Runs as root, or through sudo.
#
#   tests/install-tools.sh [SUITE...]
#
# SUITE is one of the lists below; without one, test: what
# `cmake --workflow --preset test` needs. Every package is named, so
# nothing is left to recommended packages.
set -euo pipefail

# The build, GoogleTest, and the tools the release suite drives: tmux for
# the real terminal, valgrind, groff and col for the man page, zsh and fish
# for their completions, dpkg-dev and file for cpack's .deb, lintian to
# check it.
test=(cmake g++ make libgtest-dev tmux valgrind groff-base bsdextrautils
  zsh fish dpkg-dev file lintian)
# The Windows build: mingw-w64, the GoogleTest sources to build with it,
# and wine to run what it makes.
windows=(cmake make g++-mingw-w64-x86-64 googletest wine wine64)
# The DOS build: the host's g++ and its 32-bit headers, and DOSBox.
dos=(cmake make g++ g++-multilib dosbox)
# The fuzzers: clang with libFuzzer and the sanitizers' run-time.
fuzz=(cmake make clang libclang-rt-14-dev)
# The start-up benchmark.
bench=(cmake make g++ valgrind hyperfine time)
# The release files of every platform, git for the commit's date, and zip
# to write the zips anew in a fixed order.
dist=(cmake make g++ git dpkg-dev file zip g++-mingw-w64-x86-64
  g++-multilib)

suites=("$@")
[ "${#suites[@]}" -gt 0 ] || suites=(test)
wanted=()
for suite in "${suites[@]}"; do
  case $suite in
    test | windows | dos | fuzz | bench | dist) ;;
    *)
      echo "install-tools.sh: no suite '$suite' (test windows dos fuzz bench dist)" >&2
      exit 2
      ;;
  esac
  declare -n list=$suite
  wanted+=("${list[@]}")
done

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-tools.sh: not a Debian system; install these or their like:" \
    "${wanted[*]}" >&2
  exit 0
fi

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [ "$status" = "ii " ] || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-tools.sh: needs root, or sudo, to install: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
install() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}
echo "install-tools.sh: installing ${missing[*]}"
# Package lists fetched in the last hour will do; if they do not, or there
# are none, fetch them.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages' -mmin -60 2>/dev/null)" ] ||
  ! install; then
  "${as_root[@]}" apt-get update -q
  install
fi
