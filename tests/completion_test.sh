#!/usr/bin/env bash
# Checks the shell completions of a finished build: bash's, zsh's and
# fish's, each loaded alone, and in the real shells of a new user, under
# tmux, on a machine that the tree of `cmake --install`, the .deb or the
# .rpm is installed on (a mount namespace of the test's own).
#
#   completion_test.sh BUILD_DIR LIST_TOPICS GROUP
#   completion_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). BUILD_DIR, LIST_TOPICS and the variables that
# CTest gives are those of every script of the packages' checks, read by
# tests/packaging_lib.sh, which holds the helpers they share.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
bash     posix
zsh      posix  zsh
fish     posix  fish
complete-tree  posix  unshare findmnt tmux zsh fish
complete-alone posix  unshare findmnt tmux zsh fish
complete-deb   posix  unshare findmnt tmux zsh fish dpkg-deb dpkg file flock
complete-rpm   posix  unshare findmnt tmux zsh fish rpmbuild rpm2cpio cpio flock
'
answer_groups "$@"
usage_unless 3 3 "$@"
source "$here/packaging_lib.sh" "$@"

# The keys that complete a word: from the tool, those starting with it.
keys_for() {
  topics | awk -v w="$1" 'length($0) > 0 && index($0, w) == 1'
}

# quote_question: zsh and bash quote a ? so it cannot match a file name.
quote_question() { sed 's/?/\\?/g'; }

test_bash() {
  local file=$build/packaging/qhint.bash word
  for word in mi MI "" / zop; do
    local got
    got=$(bash -c 'source "$1"; COMP_WORDS=(qhint "$2"); COMP_CWORD=1
      _qhint; printf "%s\n" "${COMPREPLY[@]}"' - "$file" "$word")
    expect "bash completes [$word]" "$(keys_for "$word" | quote_question)" \
      "$(printf '%s\n' "$got" | sed '/^$/d')"
  done
  local after
  after=$(bash -c 'source "$1"; COMP_WORDS=(qhint mizo ""); COMP_CWORD=2
    _qhint; printf "%s\n" "${COMPREPLY[@]}"' - "$file")
  expect "bash offers nothing after the topic" "" "$after"
  mkdir "$work/c" && cp "$file" "$work/c/" && check_no_fun_words "$work/c"
}

test_zsh() {
  local dir=$build/packaging word
  for word in mi MI "" /; do
    expect "zsh completes [$word]" \
      "$(keys_for "$word" | quote_question | paste -sd,)" \
      "$(timeout 30 zsh -f "$here/zsh_complete.zsh" "$dir" "qhint $word")"
  done
  expect "zsh offers nothing after the topic" "" \
    "$(timeout 30 zsh -f "$here/zsh_complete.zsh" "$dir" "qhint mizo ")"
}

test_fish() {
  local file=$build/packaging/qhint.fish
  # fish completes a word in small letters in either case, and one with a
  # capital only as typed.
  expect "fish completes [mi]" "$(printf 'MIZO\nmizo')" \
    "$(fish -N -c "source $file; complete -C'qhint mi'" | LC_ALL=C sort)"
  expect "fish completes [MI]" "MIZO" \
    "$(fish -N -c "source $file; complete -C'qhint MI'")"
  expect "fish completes []" "$(keys_for "" | LC_ALL=C sort)" \
    "$(cd "$work" && touch afile && fish -N -c "source $file; complete -C'qhint '" | LC_ALL=C sort)"
  expect "fish offers nothing after the topic" "" \
    "$(cd "$work" && fish -N -c "source $file; complete -C'qhint mizo '")"
}

# The shells that a new user starts, each in a tmux pane of a machine on
# which a layout is installed and no other qhint: bash from Debian's
# /etc/skel/.bashrc, which loads bash-completion; zsh with compinit in its
# .zshrc; fish as it comes. In each, `qhint mi` and a Tab must come to
# `qhint mizo`. A file minutes.txt in the folder where they start is what
# a shell offers instead when no completion was loaded.
#
# The layout is installed into a root of its own, by its own tool
# (cmake --install, dpkg, or rpm's archive unpacked), and made to look
# installed to these processes alone: in a mount namespace of their own
# (in a user namespace, where root alone may not make one) its /usr lies over the
# machine's /usr, then that root's /usr/local replaces the machine's (in
# this order: the overlay on /usr would hide a /usr/local mounted before
# it, and the machine's would show through), and bash-completion's folder
# in /etc is an empty one. Any other qhint file in /usr is removed from
# that view (as root), or stops the test (as a user, who cannot remove
# it).
#
# complete_installed LAYOUT [PACKAGE] [planted]: LAYOUT is tree, deb or
# rpm. With `planted`, the sandbox itself is tested: the layout's
# completions are removed from its root, the machine is given a qhint
# completion of each shell under /usr/local and in /etc (in a namespace
# of the test's own), and each shell must complete `qhint mi` to the file
# minutes.txt, as it does with no completion for qhint.
complete_installed() {
  local layout=$1 package=${2:-} planted=${3:-}
  if [ ! -f /usr/share/bash-completion/bash_completion ]; then
    if [ -n "${QHINT_REQUIRE_TOOLS:-}" ]; then
      fail "not installed, and every test must run: bash-completion"
      return
    fi
    echo "SKIPPED: not installed: bash-completion"
    exit 77
  fi
  # The tree goes where the build was configured to put it: a shell finds
  # it below /usr/local or /usr, and below no other prefix unaided.
  if [ "$layout" = tree ]; then
    configured_tree || return
    if [ "$tree_prefix" != /usr/local ] && [ "$tree_prefix" != /usr ]; then
      echo "SKIPPED: the shells find no completion below the configured prefix $tree_prefix"
      exit 77
    fi
  fi
  local root=$work/root
  # As root installs, not as this script packages: a folder that others
  # may write would make compinit ask whether to trust it.
  umask 022
  mkdir -p "$root/usr/local"
  case $layout in
    tree) DESTDIR=$root cmake --install "$build" --prefix "$tree_prefix" ;;
    deb) scratch_dpkg "$root" -i "$package" ;;
    rpm) (cd "$root" && rpm2cpio "$package" | cpio -idm --quiet) ;;
  esac >"$work/install.log" 2>&1 || {
    fail "$layout: the install failed"
    cat "$work/install.log"
    return
  }
  if [ -n "$planted" ]; then
    find "$root" \( -name _qhint -o -name qhint.fish -o -path '*/bash-completion/completions/qhint' \) \
      -delete
    local machine=$work/machine/usr/local/share
    mkdir -p "$machine/bash-completion/completions" "$machine/zsh/site-functions" \
      "$machine/fish/vendor_completions.d" "$work/machine/etc/bash_completion.d"
    cp "$build/packaging/qhint.bash" "$machine/bash-completion/completions/qhint"
    cp "$build/packaging/qhint.bash" "$work/machine/etc/bash_completion.d/qhint"
    cp "$build/packaging/_qhint" "$machine/zsh/site-functions/_qhint"
    cp "$build/packaging/qhint.fish" "$machine/fish/vendor_completions.d/qhint.fish"
  fi

  # Root makes a mount namespace. A root without CAP_SYS_ADMIN (as in a
  # container) and a user make a user namespace too, and are root only
  # there: the machine's files are theirs to read, never to remove. A
  # mount namespace made with a user namespace cannot pass its mounts back
  # to the machine's, so it keeps the propagation it finds (a chroot's
  # root, that is no mount point, cannot be made private).
  local namespace=(unshare --mount --propagation private) as_user=no
  if [ "$(id -u)" -ne 0 ] || ! "${namespace[@]}" true 2>/dev/null; then
    namespace=(unshare --user --map-root-user --mount --propagation unchanged)
    as_user=yes
    local refused
    if ! refused=$("${namespace[@]}" true 2>&1); then
      # As in a chroot whose root is no mount point of its own: bind it
      # onto itself first.
      if [ -n "${QHINT_REQUIRE_TOOLS:-}" ]; then
        fail "no mount namespace can be made here, and every test must run: $refused"
        return
      fi
      echo "SKIPPED: no mount namespace can be made here, neither alone nor in a user namespace: $refused"
      exit 77
    fi
  fi
  mkdir -p "$work/cwd" "$work/home/bash" "$work/home/zsh" "$work/home/fish"
  touch "$work/cwd/minutes.txt"
  cp /etc/skel/.bashrc "$work/home/bash/.bashrc"
  {
    # Fedora's, openSUSE's and Arch's zsh search the folder where the rpm,
    # or a tree configured as their packages are (/usr, zsh's default
    # folder), puts the function, and not Debian's vendor folders: the zsh
    # that runs here, Debian's, is given their search path.
    if [ "$layout" = rpm ] || { [ "$layout" = tree ] &&
      [ "$tree_prefix/$QHINT_ZSH_COMPLETION_DIR" = /usr/share/zsh/site-functions ]; }; then
      echo 'fpath=(/usr/share/zsh/site-functions ${fpath:#/usr/share/zsh/vendor-*})'
    fi
    echo 'autoload -Uz compinit'
    # In a user namespace the system's folders belong to no one mapped,
    # which compinit would ask about; a real user is not asked.
    if [ "$as_user" = yes ]; then echo 'compinit -u'; else echo 'compinit'; fi
  } >"$work/home/zsh/.zshrc"
  # fish looks below /usr/local only where XDG_DATA_DIRS says so: set once,
  # as a user does, in a universal variable.
  if [ "$layout" = tree ]; then
    env -i HOME="$work/home/fish" fish -c 'set -Ux XDG_DATA_DIRS /usr/local/share:/usr/share'
  fi

  # What runs in the namespace: the mounts, then each shell driven; the
  # pane it ends with is kept for each.
  cat >"$work/inside.sh" <<'INSIDE'
set -eu
trap 'echo "failed: $BASH_COMMAND"' ERR
work=$1 root=$2 as_user=$3 planted=$4
# The machine's own completions, for the test of the sandbox: they lie
# below its /usr, as a layer of the overlay (an overlay of their own
# beneath it would stack one too many where /usr is an overlay already),
# and in /etc.
machine=/usr
if [ -n "$planted" ]; then
  machine=$work/machine/usr:/usr
  [ ! -d /etc/bash_completion.d ] ||
    mount -t overlay overlay -o "lowerdir=$work/machine/etc/bash_completion.d:/etc/bash_completion.d" \
      /etc/bash_completion.d
fi
if [ "$as_user" = no ]; then
  mkdir -p "$work/ns"
  mount -t tmpfs tmpfs "$work/ns"
  mkdir "$work/ns/upper" "$work/ns/work"
  mount -t overlay overlay \
    -o "lowerdir=$root/usr:$machine,upperdir=$work/ns/upper,workdir=$work/ns/work" /usr
else
  mount -t overlay overlay -o "lowerdir=$root/usr:$machine" /usr
fi
mount --bind "$root/usr/local" /usr/local
[ ! -d /etc/bash_completion.d ] || mount -t tmpfs tmpfs /etc/bash_completion.d
# Nothing is removed from a /usr that is not the overlay.
[ "$(findmnt -n -o FSTYPE --mountpoint /usr | tail -n 1)" = overlay ]
find /usr/bin /usr/sbin /usr/share ! -type d \
  \( -name qhint -o -name _qhint -o -name 'qhint.*' \) -print 2>/dev/null |
  while IFS= read -r file; do
    [ -e "$root$file" ] && continue
    if [ "$as_user" = yes ] || ! rm -f "$file"; then
      echo "another qhint is installed on this machine: $file"
      exit 1
    fi
  done

for shell in bash zsh fish; do
  socket=$work/tmux-$shell.sock
  printf 'cd %q && exec env -i TERM="$TERM" HOME=%q USER=user LOGNAME=user LANG=C.UTF-8 SHELL=/bin/%s PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games %s\n' \
    "$work/cwd" "$work/home/$shell" "$shell" "$shell" >"$work/start-$shell.sh"
  tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 "sh $work/start-$shell.sh"
  # Its prompt first, then the keys.
  for i in $(seq 200); do
    [ -n "$(tmux -S "$socket" capture-pane -p | tr -d ' \n')" ] && break
    sleep 0.1
  done
  tmux -S "$socket" send-keys 'qhint mi' Tab
  for i in $(seq 200); do
    tmux -S "$socket" capture-pane -p >"$work/pane-$shell.txt"
    grep -q 'qhint mi[^ ]' "$work/pane-$shell.txt" && break
    sleep 0.1
  done
  tmux -S "$socket" kill-server
done
INSIDE
  if ! "${namespace[@]}" bash "$work/inside.sh" "$work" "$root" "$as_user" "$planted" \
    >"$work/inside.log" 2>&1; then
    fail "$layout: the namespace or a shell failed"
    head -20 "$work/inside.log"
    return
  fi
  local shell completed
  for shell in bash zsh fish; do
    completed=$(grep 'qhint m' "$work/pane-$shell.txt" 2>/dev/null | tail -1 |
      sed 's/.*qhint //; s/ *$//')
    if [ -n "$planted" ]; then
      # No qhint completion: the shell offers the file instead.
      if [ "$completed" = minutes.txt ]; then
        pass "$layout: $shell completes the file, as with no completion of qhint"
      elif [ "$completed" = mizo ]; then
        fail "$layout: $shell completed from the machine's own files, which the sandbox must hide"
      else
        fail "$layout: $shell completed 'qhint mi' to 'qhint $completed', not to the file; its pane:"
        sed '/^$/d' "$work/pane-$shell.txt" 2>/dev/null
      fi
    elif [ "$completed" = mizo ]; then
      pass "$layout: $shell completes 'qhint mi'"
    else
      fail "$layout: $shell completed 'qhint mi' to 'qhint $completed'; its pane:"
      sed '/^$/d' "$work/pane-$shell.txt" 2>/dev/null
    fi
  done
}

# The tree that `cmake --install` makes below the configured prefix.
test_complete-tree() { complete_installed tree; }

# The sandbox of the three above shows the package's files alone.
test_complete-alone() { complete_installed tree "" planted; }

test_complete-deb() {
  package DEB "qhint_${version}_${debian_arch}.deb" || return
  complete_installed deb "$package"
}

test_complete-rpm() {
  package RPM "qhint-$version-1.${rpm_arch}.rpm" || return
  complete_installed rpm "$package"
}

run_group "$group"
