# shellcheck shell=bash
# Shared by the scripts that check what `cmake --install` and CPack make of
# a finished build: tests/install_test.sh (the installed tree and the man
# page), tests/completion_test.sh (the shell completions, in real shells),
# tests/linux_packages_test.sh (the .deb, the .rpm and the tarball) and
# tests/zip_test.sh (the Windows and DOS zips). Each takes the same
# arguments, BUILD_DIR LIST_TOPICS GROUP, and sources this file with them
# once tests/test_lib.sh has answered --groups and checked their count:
# here are the build, the topic list tool, the runner, the machine's
# names, and the helpers that more than one of those scripts uses.
#
# LIST_TOPICS is the tool that prints the program's own topic keys (and,
# with --fun-words, the words that no installed text may give away); the
# zip groups do without it. QHINT_RUNNER is the command line that runs a
# program of another machine, words split at blanks (qemu, or wine);
# QHINT_TRIPLET names the machine of a Linux build, and so the names its
# packages take.
# What it sets is for the scripts that source it; here is theirs, and
# work tests/test_lib.sh's.
# shellcheck disable=SC2034,SC2154
version=${QHINT_VERSION:?the version of the project, which CTest gives the test}

build=$(cd "$1" && pwd)
list_topics=$2
[ -e "$list_topics" ] && list_topics=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
group=$3
read -r -a runner <<<"${QHINT_RUNNER:-}"
# Made by one whose umask lets the group write, the install tree and the
# packages must still have the modes a package wants (check_modes).
umask 002

# What the machine of the compiler's triplet is called (cmake/machines.txt):
# by Debian, by rpm, and by uname -m there, which names the tarball.
source "$here/machines.sh"
while read -r debian rpm machine triplet _; do
  if [ "$triplet" = "${QHINT_TRIPLET:-}" ]; then
    debian_arch=$debian rpm_arch=$rpm machine_name=$machine
  fi
done < <(machine_rows)

# Runs the topic list tool, under the runner where there is one.
topics() { "${runner[@]}" "$list_topics" "$@"; }

# expect WHAT WANT GOT: compares two strings, shows both when they differ.
expect() {
  if [ "$2" == "$3" ]; then
    pass "$1"
  else
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -40
  fi
}

# The files of the tree that `cmake --install` makes, relative to its
# prefix, sorted: where the build was configured to put them, as
# tests/posix.cmake passes its folders and its prefix (in which the shells
# of complete-tree find the tree).
configured_tree() {
  local var
  for var in QHINT_INSTALL_PREFIX QHINT_INSTALL_BINDIR QHINT_INSTALL_MANDIR \
    QHINT_INSTALL_DOCDIR QHINT_BASH_COMPLETION_DIR QHINT_ZSH_COMPLETION_DIR \
    QHINT_FISH_COMPLETION_DIR; do
    if [ -z "${!var:-}" ]; then
      fail "no $var: the configuration's folder, which CTest gives the test"
      return 1
    fi
  done
  tree_prefix=$QHINT_INSTALL_PREFIX
  mapfile -t tree_files < <(printf '%s\n' "$QHINT_INSTALL_BINDIR/qhint" \
    "$QHINT_BASH_COMPLETION_DIR/qhint" "$QHINT_INSTALL_DOCDIR/LICENSE" \
    "$QHINT_FISH_COMPLETION_DIR/qhint.fish" "$QHINT_INSTALL_MANDIR/man1/qhint.1" \
    "$QHINT_ZSH_COMPLETION_DIR/_qhint" | LC_ALL=C sort)
}

# check_modes WHAT < LISTING: every line of the listing is a mode and a
# name, as ls -l shows them (not piped in: the count of checks would stay
# in the pipe's subshell); each folder must be 0755, the program 0755, and every
# other file 0644.
check_modes() {
  local bad
  bad=$(awk '{ want = "-rw-r--r--"
      if ($1 ~ /^d/) want = "drwxr-xr-x"
      else if ($NF ~ /(^|\/)(bin\/qhint|qhint\.exe)$/) want = "-rwxr-xr-x"
      if ($1 != want) print $1, $NF }')
  expect "modes in $1, made under umask 002" "" "$bad"
}

# archive_modes ARCHIVE: the mode and name of every entry of a tarball or
# a zip.
archive_modes() { cmake -E tar tvf "$1" | awk '{ print $1, $NF }'; }

# check_runs QHINT [RUNNER...]: the program in a tree works, under the
# runner given or else QHINT_RUNNER: it writes the list of commands byte
# for byte, and a write to a full device ends it with status 1.
check_runs() {
  local program=$1
  shift
  local with=("$@")
  [ "$#" -gt 0 ] || with=("${runner[@]}")
  "${with[@]}" "$program" lst >"$work/lst.out"
  if cmp -s "$work/lst.out" "$here/expected/lst.txt"; then pass "$program lst"
  else
    fail "$program lst"
    lst_differences "$work/lst.out" "$here/expected/lst.txt"
  fi
  "${with[@]}" "$program" lst >/dev/full 2>/dev/null
  local status=$?
  [ "$status" -eq 1 ] && pass "$program lst >/dev/full" ||
    fail "$program lst >/dev/full: status $status, not 1"
}

# check_no_fun_words DIR: no installed text gives a fun word away. The
# program itself must hold them, so bin/ is not searched.
check_no_fun_words() {
  local words hits
  words=$(topics --fun-words)
  if [ -z "$words" ]; then
    fail "no fun words to look for"
    return
  fi
  hits=$(cd "$1" && printf '%s\n' "$words" |
    grep -r -n -w -F -f - --exclude-dir=bin .)
  expect "fun words in installed files" "" "$hits"
}

# The descriptions of packaging/topics.txt, one a screen, in order.
descriptions() { grep -v -e '^#' -e '^$' "$here/../packaging/topics.txt" | cut -d'|' -f3; }

# package GENERATOR NAME: builds it into $work/pkg and names the file in
# $package; fails unless exactly that file was made. cpack first brings the
# build up to date, and two at once in one build folder trip over each
# other: each group takes the build's lock for it.
package() {
  flock "$build/cpack.lock" \
    cpack -G "$1" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G $1"; return 1; }
  package=$work/pkg/$2
  local made
  made=$(cd "$work/pkg" && find . -maxdepth 1 -type f | sed 's|^\./||')
  [ "$made" = "$2" ] || { fail "cpack -G $1 made [$made], not $2"; return 1; }
}

# scratch_dpkg ROOT ARGUMENT...: dpkg on a root of its own, made empty on
# first use, which any user may install into, whatever the machine of the
# package.
scratch_dpkg() {
  local root=$1
  shift
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  dpkg --root="$root" --force-not-root --force-depends --force-architecture \
    --force-script-chrootless --log=/dev/null "$@"
}
