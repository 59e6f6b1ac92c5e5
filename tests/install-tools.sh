#!/usr/bin/env bash
# Installs the Debian packages that a suite needs and the machine lacks;
# quick, and quiet, when it lacks none. Runs as root, or through sudo.
#
#   tests/install-tools.sh [--dry-run] [SUITE...]
#
# SUITE is one of the lists below; without one, test: what
# `cmake --workflow --preset test` needs. Every package is named, so
# nothing is left to recommended packages, and the names hold on Debian 12
# and 13 alike. Every suite can be installed beside every other, in any
# order: an install that would remove a package fails instead. With
# --dry-run apt-get only works out the install (apt-get install -s) and
# fails as the install would, for a package it does not know; the package
# lists are still fetched when needed, and the i386 architecture added.
set -euo pipefail

# The build, GoogleTest, and the tools the release suite drives: tmux for
# the real terminal, valgrind, groff and col for the man page, zsh, fish,
# and bash-completion for bash, to complete from each layout, dpkg-dev and
# file for cpack's .deb, lintian to check it, rpm and cpio for the .rpm,
# rpmlint to check it.
test=(cmake g++ make libgtest-dev tmux valgrind groff-base bsdextrautils
  zsh fish bash-completion dpkg-dev file lintian rpm cpio rpmlint)
# The Windows builds, 64- and 32-bit: mingw-w64, the GoogleTest sources to
# build with it, and wine to run what it makes (wine32 from the i386
# architecture).
windows=(cmake make g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine
  wine64 wine32:i386)
# The DOS build: the host's g++ and its 32-bit headers, DOSBox,
# dosfstools and mtools to make the full disk that a test writes to, and
# tzdata for the time zones that the FreeDOS description's date is made
# in. The unversioned g++-multilib conflicts with every Debian cross
# compiler; that of the g++ in use does not, and g++-VERSION-multilib
# stands for it (g++-12-multilib on Debian 12, g++-14-multilib on Debian
# 13).
dos=(cmake make g++ g++-VERSION-multilib dosbox dosfstools mtools tzdata)
# The fuzzers: clang with libFuzzer and the sanitizers' run-time, for
# whichever clang is the release's (14 on Debian 12, 19 on Debian 13).
fuzz=(cmake make clang libclang-rt-dev)
# The start-up benchmark.
bench=(cmake make g++ valgrind hyperfine time)
# Cross-builds for Linux on other processors, and what runs their tests,
# which are the release suite's: qemu-user-static, whose qemu-ARCH-static
# are the emulators on Debian 12 and, on Debian 13, links to qemu-user's
# qemu-ARCH, static there too; and the GoogleTest sources to build with
# each compiler.
cross_compilers=(g++-i686-linux-gnu g++-aarch64-linux-gnu
  g++-arm-linux-gnueabihf g++-arm-linux-gnueabi g++-riscv64-linux-gnu
  g++-powerpc64le-linux-gnu g++-s390x-linux-gnu g++-mips64el-linux-gnuabi64)
cross=("${test[@]}" "${cross_compilers[@]}" qemu-user-static googletest)
# RPM packages, and rpmlint to check them.
rpm=(rpm rpmlint)
# The release files of every platform, git for the commit's date, zip to
# write the zips anew in a fixed order, and perl for shasum, which checks
# SHA256SUMS as macOS and the BSDs do.
dist=(cmake make g++ git dpkg-dev file zip g++-mingw-w64-x86-64
  g++-mingw-w64-i686 g++-VERSION-multilib "${cross_compilers[@]}" rpm
  rpmlint perl
  # The MSIs: wixl and msibuild (msitools), faketime to date them; gpg
  # for the signature; and what the release's tests drive: wine for the
  # MSIs, python3 with its YAML module for the manifests, unzip, and
  # rpm2cpio and cpio for rpmbuild -ta's package.
  wixl msitools faketime gpg gpg-agent wine wine64 wine32:i386 python3
  python3-yaml unzip rpm2cpio cpio)
# The check of the C++ sources' format (.clang-format).
format=(clang-format)
# A fresh Debian root to run the README's commands in
# (tests/fresh_debian.sh): debootstrap, Debian's keys to check what it
# fetches, and git to hand it the commit.
debootstrap=(debootstrap debian-archive-keyring git)

dry_run=
if [ "${1:-}" = --dry-run ]; then
  dry_run=yes
  shift
fi
suites=("$@")
[ "${#suites[@]}" -gt 0 ] || suites=(test)
wanted=()
for suite in "${suites[@]}"; do
  case $suite in
    test | windows | dos | fuzz | bench | cross | rpm | dist | debootstrap | format) ;;
    *)
      echo "install-tools.sh: no suite '$suite'" \
        "(test windows dos fuzz bench cross rpm dist debootstrap format)" >&2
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

# as_root COMMAND...: runs it as root, through sudo if need be.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install-tools.sh: needs root, or sudo, to run: $*" >&2
    exit 1
  fi
}

update() { as_root apt-get update -q; }

lists_are_fresh() {
  [ -n "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -mmin -60 2>/dev/null)" ]
}

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null || true)" = "ii " ]
}

# The major version of the g++ in use: the one installed, or else the one
# that apt would install.
gxx_version() {
  local version
  if installed g++; then
    version=$(dpkg-query -W -f='${Version}' g++)
  else
    version=$(apt-cache show --no-all-versions g++ 2>/dev/null |
      sed -n 's/^Version: //p')
  fi
  version=${version#*:}
  echo "${version%%.*}"
}

fresh_lists=
if [[ " ${wanted[*]} " == *" g++-VERSION-multilib "* ]]; then
  version=$(gxx_version)
  if [ -z "$version" ]; then
    update
    fresh_lists=yes
    version=$(gxx_version)
  fi
  if [ -z "$version" ]; then
    echo "install-tools.sh: apt knows no g++ package" >&2
    exit 1
  fi
  wanted=("${wanted[@]/#g++-VERSION-multilib/g++-$version-multilib}")
fi

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  installed "$package" || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

# wine32 is i386's: where that architecture is missing, it is added, and
# apt needs its package lists.
if [[ " ${missing[*]} " == *:i386" "* ]] &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-tools.sh: adding the i386 architecture"
  as_root dpkg --add-architecture i386
  update
  fresh_lists=yes
fi

install() {
  if [ -z "$dry_run" ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
      --no-install-recommends --no-remove "${missing[@]}"
    return
  fi
  # apt's plan is long: shown only when it fails.
  local plan status=0
  plan=$(apt-get install -s -q --no-install-recommends --no-remove \
    "${missing[@]}" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$plan" >&2
    return "$status"
  fi
  echo "install-tools.sh: apt-get would install" \
    "$(printf '%s\n' "$plan" | grep -c '^Inst ') packages"
}
if [ -n "$dry_run" ]; then
  echo "install-tools.sh: would install ${missing[*]}"
else
  echo "install-tools.sh: installing ${missing[*]}"
fi
# Package lists fetched in the last hour will do (kept compressed or not);
# if they do not, or there are none, fetch them.
if [ -n "$fresh_lists" ]; then
  install
elif ! lists_are_fresh || ! install; then
  update
  install
fi
