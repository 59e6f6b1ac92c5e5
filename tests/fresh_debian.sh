#!/usr/bin/env bash
# Runs README.md's quick start and test command on a
# fresh Debian system, as a new user would meet them: debootstrap's minimal root, then
# only what the quick start names (cmake, g++ and make, and git to clone
# the commit under test), and no test may be skipped. Then apt works out
# every other suite's install there (install-tools.sh --dry-run), so that a
# package which that release lacks is found; and the release is made there
# from the lines of RELEASING.md (its first sh block under "## Making a
# release"), pasted in order, and its tests run (ctest --preset dist),
# with the job count of tests/jobs.sh there, as CI gives it.
#
#   tests/fresh_debian.sh [RELEASE]
#
# RELEASE is a Debian code name, trixie (Debian 13) by default. Runs as
# root, and needs the network. The root is made in build/fresh-RELEASE from the Debian mirror
# that this machine's own apt sources name, and removed at the end, failed
# or not, once nothing is mounted in it any more.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/usage.sh
usage_unless 0 1 "$@"
release=${1:-trixie}
if [[ ! $release =~ ^[a-z]+$ ]]; then
  echo "fresh_debian.sh: '$release' is not a Debian code name" >&2
  exit 2
fi

# The mounts are made in a mount namespace of this script's own: none of
# them can reach this machine's /dev or /proc, and none outlives the
# script.
if [ -z "${QHINT_FRESH_NAMESPACE:-}" ]; then
  echo "== the quick start, test command and release on a fresh Debian $release"
  bash tests/install-tools.sh debootstrap
  QHINT_FRESH_NAMESPACE=1 exec unshare --mount --propagation private \
    bash "$0" "$@"
fi

started=$SECONDS
commit=$(git rev-parse HEAD)
mkdir -p build
dir=$(cd build && pwd -P)/fresh-$release
root=$dir/root

# The Debian archive that this machine's apt sources name for its own
# release (not its security archive): in a deb822 .sources file, or on a
# one-line deb entry.
mirror() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local deb822=() one_line=() file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && deb822+=("$file")
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && one_line+=("$file")
  done
  {
    [ "${#deb822[@]}" -eq 0 ] || awk -v want="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = uris = suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/ || $i !~ /^[A-Za-z-]+:/) continue
          field = tolower(substr($i, 1, index($i, ":") - 1))
          value = substr($i, index($i, ":") + 1)
          if (field == "types") types = " " value " "
          else if (field == "uris") uris = value
          else if (field == "suites") suites = " " value " "
          else if (field == "enabled") enabled = tolower(value)
        }
        gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites)
        if (types ~ / deb / && index(suites, " " want " ") && enabled !~ /no/) {
          split(uris, u, " ")
          print u[1]
        }
      }' "${deb822[@]}"
    [ "${#one_line[@]}" -eq 0 ] || sed -e 's/#.*//' -e 's/\[[^]]*\]//' "${one_line[@]}" |
      awk -v want="$codename" '$1 == "deb" && $3 == want { print $2 }'
  } | awk 'NR == 1'
}

# mounted_below DIR: the mount points at DIR or below it, as
# /proc/self/mountinfo names them (its octal escapes undone).
mounted_below() {
  awk -v dir="$1" '{
      point = $5
      gsub(/\\040/, " ", point); gsub(/\\011/, "\t", point)
      gsub(/\\012/, "\n", point); gsub(/\\134/, "\\", point)
      if (point == dir || index(point, dir "/") == 1) print point
    }' /proc/self/mountinfo
}

# The processes that run in the root: all of them started here, by the
# tests (a tmux server that a failed test left, say).
running_in_root() {
  local link
  for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$root" ] || continue
    link=${link#/proc/}
    echo "${link%/root}"
  done
}

# Removes the root: ends what still runs in it, unmounts what was mounted
# in it, the deepest first, and refuses to remove a tree that still has
# anything mounted below it.
remove_root() {
  [ -e "$root" ] || return 0
  local pids _
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    mapfile -t pids < <(running_in_root)
    [ "${#pids[@]}" -gt 0 ] || break
    kill -KILL "${pids[@]}" 2>/dev/null || true
    sleep 0.5
  done
  local point
  mounted_below "$root" | LC_ALL=C sort -r | while IFS= read -r point; do
    umount "$point" || true
  done
  if [ -n "$(mounted_below "$root")" ]; then
    echo "fresh_debian.sh: refusing to remove $root: still mounted there:" >&2
    mounted_below "$root" >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

# One run at a time in this folder: the next one removes what it finds.
mkdir -p "$dir"
exec 9>"$dir.lock"
if ! flock -n 9; then
  echo "fresh_debian.sh: $dir is in use by another run" >&2
  exit 1
fi
remove_root
cleanup() {
  local status=$?
  remove_root || status=1
  echo "fresh_debian.sh: Debian $release took $((SECONDS - started)) s"
  exit "$status"
}
trap cleanup EXIT

archive=$(mirror)
if [ -z "$archive" ]; then
  echo "fresh_debian.sh: the apt sources name no Debian archive for this release" >&2
  exit 1
fi
# phase WHAT: the heading of a phase, with the seconds taken so far.
phase() { echo "-- $* (at $((SECONDS - started)) s)"; }

phase "debootstrap --variant=minbase $release from $archive"
mkdir -p "$dir"
if ! debootstrap --variant=minbase "$release" "$root" "$archive" >"$dir/debootstrap.log" 2>&1; then
  tail -20 "$dir/debootstrap.log"
  exit 1
fi
# The root a mount point of its own, as a system's root is: a test that
# makes a mount namespace there sets the propagation of its /, which a
# folder that is no mount point has not.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git bundle create -q "$root/tmp/qhint.bundle" HEAD

# in_root COMMANDS: runs them in the root as root's login shell would,
# from its home, with nothing of this environment but the terminal's type.
in_root() {
  chroot "$root" env -i HOME=/root ${TERM:+TERM="$TERM"} \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -euo pipefail -c "cd; $1"
}

phase "apt-get install cmake g++ make git"
in_root 'apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    --no-install-recommends cmake g++ make git >/dev/null'
in_root "git -c init.defaultBranch=qhint -c advice.detachedHead=false clone -q /tmp/qhint.bundle qhint
  [ \"\$(git -C qhint rev-parse HEAD)\" = $commit ]"

phase "the quick start"
in_root 'cd qhint
  cmake --preset release && cmake --build --preset release && build/release/qhint lst >lst.out
  cat lst.out
  cmp lst.out tests/expected/lst.txt'

phase "the test command, every test required to run"
in_root 'cd qhint && export QHINT_REQUIRE_TOOLS=1 && source tests/jobs.sh
  bash tests/install-tools.sh && cmake --workflow --preset test'

# Worked out together, as one install: each apt run takes a while here
# (a minute for the cross compilers' architectures alone), and what
# installs together installs suite by suite. Only when it fails is each
# suite tried alone, to name the one that breaks.
phase "every other suite's install, worked out by apt, in one install"
in_root 'cd qhint
  suites="windows dos fuzz bench cross rpm dist debootstrap format"
  bash tests/install-tools.sh --dry-run $suites && exit
  status=$?
  for suite in $suites; do
    echo "-- the $suite suite alone:"
    bash tests/install-tools.sh --dry-run "$suite" || true
  done
  exit "$status"'

# The release as its document gives it, line by line, after what the
# test command installed: then every test of the release files, none
# skipped.
phase "the release, from the lines of its document"
in_root 'cd qhint && export QHINT_REQUIRE_TOOLS=1 && source tests/jobs.sh
  document=RELEASING.md
  awk '"'"'/^## Making a release$/ { section = 1; next }
    section && /^## / { exit }
    section && /^```sh$/ { block = 1; next }
    block && /^```$/ { exit }
    block { print }'"'"' "$document" >/tmp/release-lines.sh
  if [ ! -s /tmp/release-lines.sh ]; then
    echo "fresh_debian.sh: no sh block under \"## Making a release\" in $document" >&2
    exit 1
  fi
  echo "$document:" && sed "s/^/  /" /tmp/release-lines.sh
  bash -euo pipefail /tmp/release-lines.sh
  ctest --preset dist'
