#!/usr/bin/env bash
# shellcheck disable=SC2034 # each suite's list is read by its name (declare -n)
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
# rpmlint to check it; strace, to count the writes of a screen.
test=(cmake g++ make libgtest-dev tmux valgrind groff-base bsdextrautils
  zsh fish bash-completion dpkg-dev file lintian rpm cpio rpmlint strace)
# The Windows builds, 64- and 32-bit: mingw-w64, the GoogleTest sources to
# build with it, and wine to run what it makes (wine32 from the i386
# architecture); tmux, for the tests in a real terminal, and file, which
# tells the zips' programs apart.
windows=(cmake make g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine
  wine64 wine32:i386 tmux file)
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
bench=(cmake make g++ musl-dev valgrind strace)
# Cross-builds for Linux on other processors, and what runs their tests,
# which are the release suite's: qemu-user-static, whose qemu-ARCH-static
# are the emulators on Debian 12 and, on Debian 13, links to qemu-user's
# qemu-ARCH, static there too; and the GoogleTest sources to build with
# each compiler.
# Each machine of the table but this one (cmake/machines.txt) gives its
# compiler here, and its musl below: musl_machines holds an entry
# ARCH:TRIPLET:MUSL for each, Debian's name for the machine, its compiler's
# triplet and musl's folder name.
source "$(dirname "$0")/machines.sh"
cross_compilers=()
musl_machines=()
while read -r debian _ _ triplet musl qemu _; do
  if [ "$qemu" != - ]; then
    cross_compilers+=("g++-$triplet")
    musl_machines+=("$debian:$triplet:$musl")
  fi
done < <(machine_rows)
# musl, which the tarball's static program is linked against: this
# machine's here, the other machines' by other_musl below.
cross=("${test[@]}" "${cross_compilers[@]}" musl-dev qemu-user-static
  googletest)
# RPM packages, and rpmlint to check them.
rpm=(rpm rpmlint)
# The release files of every platform, git for the commit's date, zip to
# write the zips anew in a fixed order, and perl for shasum, which checks
# SHA256SUMS as macOS and the BSDs do; qemu-user-static, which the other
# machines' builds run their topic list under (cmake/linux.cmake); and the
# test suite's packages, for the test command that the release's tests
# run in the unpacked source tarball.
dist=("${test[@]}" cmake make g++ git dpkg-dev file zip g++-mingw-w64-x86-64
  g++-mingw-w64-i686 g++-VERSION-multilib "${cross_compilers[@]}"
  musl-dev qemu-user-static rpm rpmlint perl
  # The MSIs: wixl and msibuild (msitools), faketime to date them; gpg
  # for the signature; and what the release's tests drive: wine for the
  # MSIs, python3 with its YAML module for the manifests, unzip, and
  # rpm2cpio and cpio for rpmbuild -ta's package.
  wixl msitools faketime gpg gpg-agent wine wine64 wine32:i386 python3
  python3-yaml unzip rpm2cpio cpio
  # osslsigncode and openssl for the Authenticode signatures; makepkg,
  # pacman and bsdtar (which makepkg needs even with -d) for the Arch
  # package, and curl, which RELEASING.md's recipe for it fetches the
  # recipe and the key with; the Debian source package, built from the source tarball by
  # dpkg-buildpackage (build-essential, which it wants, and debhelper),
  # uscan (devscripts), which fetches that tarball and checks its
  # signature, and hardening-check (devscripts too); the Debian build for
  # i386 takes i386's C library from wine32's, and runs its topic list
  # under qemu-user-static.
  osslsigncode openssl makepkg pacman-package-manager libarchive-tools curl
  build-essential debhelper devscripts)
# The checks of the sources' form: the C++ sources' format
# (.clang-format) and the shell scripts' (.shellcheckrc).
format=(clang-format shellcheck)
# A fresh Debian root to run the documents' quick start, test command and
# release in (tests/fresh_debian.sh): debootstrap, Debian's keys to check
# what it fetches, and git to hand it the commit.
debootstrap=(debootstrap debian-archive-keyring git)

dry_run=
if [ "${1:-}" = --dry-run ]; then
  dry_run=yes
  shift
fi
source "$(dirname "$0")/usage.sh"
usage_unless 0 "" "$@"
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

# installed PACKAGE[:ARCH]: without an architecture, this machine's (or
# all); a package of several architectures has a line for each.
installed() {
  local arches
  arches="$(dpkg --print-architecture)|all"
  [[ $1 == *:* ]] && arches=${1#*:}
  dpkg-query -W -f='${db:Status-Abbrev}${Architecture}\n' "${1%%:*}" 2>/dev/null |
    grep -qxE "ii ($arches)"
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

# The other machines' musl, for the cross and dist suites: Debian's
# musl-dev of the machine's architecture through dpkg's multiarch, where
# the release has one (the architecture is added where missing); where it
# has none (riscv64 on Debian 12, mips64el and mipsel on Debian 13), musl from the
# release's own source package, built with Debian's cross compiler for the
# machine (which those suites install), into /usr/local, for each entry of
# musl_machines above (cmake/musl.cmake looks below /usr and /usr/local).

# build_musl TRIPLET MUSL: musl from the source package of this Debian
# release, configured as Debian's package is, for TRIPLET's machine, into
# /usr/local/{lib,include}/MUSL. The source comes through apt with package
# lists of its own, so that the machine's sources need no deb-src line.
build_musl() {
  local triplet=$1 musl=$2
  if [ -n "$dry_run" ]; then
    echo "install-tools.sh: would build musl for $triplet from Debian's source"
    return
  fi
  echo "install-tools.sh: building musl for $triplet from Debian's source"
  local work status=0
  work=$(mktemp -d)
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "http://deb.debian.org/debian $(codename) main" >"$work/sources.list"
  mkdir -p "$work/lists/partial"
  local apt=(apt-get -q -o "Dir::Etc::SourceList=$work/sources.list"
    -o Dir::Etc::SourceParts=/nonexistent -o "Dir::State::Lists=$work/lists"
    -o APT::Sandbox::User=root)
  (
    set -e
    cd "$work"
    "${apt[@]}" update >/dev/null
    "${apt[@]}" source --download-only musl >/dev/null 2>&1
    dpkg-source -x ./musl_*.dsc source >/dev/null 2>&1
    cd source
    ./configure --target="$triplet" CROSS_COMPILE="$triplet-" CC="$triplet-gcc" \
      --prefix=/usr/local --libdir="/usr/local/lib/$musl" \
      --includedir="/usr/local/include/$musl" --disable-shared >/dev/null
    make -j"$(nproc)" >/dev/null 2>&1
    as_root make install >/dev/null
  ) || status=$?
  rm -rf "$work"
  return "$status"
}

codename() { (. /etc/os-release && echo "$VERSION_CODENAME"); }

# The architectures of this release's archive, as its Release file lists
# them.
archive_architectures() {
  sed -n 's/^Architectures: //p' \
    /var/lib/apt/lists/*_dists_"$(codename)"_*Release 2>/dev/null | head -1
}

other_musl() {
  [[ " ${suites[*]} " == *" "@(cross|dist)" "* ]] || return 0
  local entry arch triplet musl added="" packages=() sources=()
  [ -n "$(archive_architectures)" ] || update
  for entry in "${musl_machines[@]}"; do
    IFS=: read -r arch triplet musl <<<"$entry"
    if [ -e "/usr/lib/$musl/libc.a" ] || [ -e "/usr/local/lib/$musl/libc.a" ]; then
      continue
    fi
    if [[ " $(archive_architectures) " != *" $arch "* ]]; then
      sources+=("$triplet:$musl")
      continue
    fi
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "install-tools.sh: adding the $arch architecture"
      as_root dpkg --add-architecture "$arch"
      added=yes
    fi
    packages+=("$entry")
  done
  if [ "${#packages[@]}" -gt 0 ]; then
    if [ -n "$added" ] || ! lists_are_fresh; then update; fi
    missing=()
    for entry in "${packages[@]}"; do
      IFS=: read -r arch triplet musl <<<"$entry"
      if apt-cache show "musl-dev:$arch" >/dev/null 2>&1; then
        missing+=("musl-dev:$arch")
      else
        sources+=("$triplet:$musl")
      fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
      if [ -n "$dry_run" ]; then
        echo "install-tools.sh: would install ${missing[*]}"
      else
        echo "install-tools.sh: installing ${missing[*]}"
      fi
      install
    fi
  fi
  for entry in "${sources[@]}"; do
    build_musl "${entry%%:*}" "${entry#*:}"
  done
}

# Installs the packages in missing, or with --dry-run works out their
# install.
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

if [ "${#missing[@]}" -eq 0 ]; then
  other_musl
  exit 0
fi

# wine32 is i386's: where that architecture is missing, it is added, and
# apt needs its package lists.
added=
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "install-tools.sh: adding the $arch architecture"
    as_root dpkg --add-architecture "$arch"
    added=yes
  fi
done
if [ -n "$added" ]; then
  update
  fresh_lists=yes
fi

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
other_musl
