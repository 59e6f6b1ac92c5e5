#!/usr/bin/env bash
# Checks what `cmake --install` and CPack make of a finished build: the
# installed tree, the man page, the shell completions and the packages.
#
#   packaging_test.sh BUILD_DIR LIST_TOPICS GROUP
#   packaging_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). LIST_TOPICS is the tool that prints the
# program's own topic keys (and, with --fun-words, the words that no
# installed text may give away); the zip groups do without it.
# QHINT_RUNNER is the command line that runs a program of another machine,
# words split at blanks (qemu, or wine); QHINT_TRIPLET names the machine
# of a Linux build, and so the names its packages take.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
tree     posix
man      posix  groff col
bash     posix
zsh      posix  zsh
fish     posix  fish
deb      posix  dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file perl readelf flock
lintian  posix  dpkg-deb dpkg-shlibdeps file lintian flock
rpm      posix  rpmbuild rpm rpm2cpio cpio flock
rpmlint  posix  rpmbuild rpm rpmlint flock
tgz      posix  readelf flock
complete-tree  posix  unshare findmnt tmux zsh fish
complete-alone posix  unshare findmnt tmux zsh fish
complete-deb   posix  unshare findmnt tmux zsh fish dpkg-deb dpkg file flock
complete-rpm   posix  unshare findmnt tmux zsh fish rpmbuild rpm2cpio cpio flock
zip      win32  file flock
dos-zip  dos    flock
'
answer_groups "$@"
usage_unless 3 3 "$@"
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

# The files of the packages' common layout, relative to their prefix: the
# tarball's, which the .deb's and the .rpm's are made from.
layout_files=(
  bin/qhint
  share/bash-completion/completions/qhint
  share/doc/qhint/LICENSE
  share/fish/vendor_completions.d/qhint.fish
  share/man/man1/qhint.1
  share/zsh/site-functions/_qhint
)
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

# check_weekday WHAT DATE: DATE, as a changelog writes it (Debian's "Tue,
# 22 Dec 2026 12:00:00 +0000", rpm's "Tue Dec 22 2026"), names the
# weekday of its day. date reads the day alone: it ignores a weekday.
check_weekday() {
  local weekday a b c real
  read -r weekday a b c _ <<<"${2/,/}"
  real=$(LC_ALL=C date -u -d "$a $b $c" +%a 2>/dev/null)
  [ -n "$real" ] && [ "$real" = "$weekday" ] && pass "$1: $weekday is its day's weekday" ||
    fail "$1: the day of '$2' is a ${real:-day of no calendar}"
}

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

test_tree() {
  configured_tree || return
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  expect "files installed with --prefix" "$(printf '%s\n' "${tree_files[@]}")" \
    "$(list_files "$work/prefix")"
  check_modes "the installed tree" < <(find "$work/prefix" -mindepth 1 -printf '%M %P\n')
  check_runs "$work/prefix/bin/qhint"
  check_no_fun_words "$work/prefix"

  DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/q >/dev/null
  expect "files installed with DESTDIR" \
    "$(printf 'opt/q/%s\n' "${tree_files[@]}")" "$(list_files "$work/stage")"
}

# check_quoted_keys WHAT TEXT: a key that a shell would take as a pattern
# (/? and ?) is shown in single quotes, as it must be typed, and never
# bare, in the words of TEXT (split at blanks, commas and full stops).
check_quoted_keys() {
  local key found
  while IFS= read -r key; do
    [[ $key == *[?*[]* ]] || continue
    found=$(printf '%s\n' "$2" | awk -v key="$key" -v q="'" '
      { n = split($0, words, /[ ,.;:()]+/)
        for (i = 1; i <= n; i++) {
          if (words[i] == key) bare++
          if (words[i] == q key q) quoted++
        } }
      END { printf "%d bare, %s", bare, (quoted ? "quoted" : "never quoted") }')
    expect "$1 shows $key" "0 bare, quoted" "$found"
  done < <(topics)
}

test_man() {
  local page=$build/packaging/qhint.1
  expect "groff warnings" "" "$(groff -man -ww -z "$page" 2>&1)"
  # The page as plain text: grotty's old way of showing bold and underline,
  # by overstriking, which col takes out. Since groff 1.23 it writes SGR
  # escape sequences unless told not to, and col leaves those in.
  local text
  text=$(groff -man -Tascii -P-c -rLL=80n "$page" 2>/dev/null | col -bx)
  local wide
  wide=$(printf '%s\n' "$text" | awk 'length > 80')
  expect "lines wider than 80 columns" "" "$wide"
  local section
  for section in NAME SYNOPSIS DESCRIPTION TOPICS "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$text" | grep -q "^$section\$" && pass "$section section" ||
      fail "no $section section"
  done
  # Under TOPICS, each item's tag lists its keys, comma after comma: every
  # key of the topic table stands whole in one of them, and nothing else
  # does ("no topic" is the empty key). A tag is a line at the page's
  # indent whose next line is indented deeper.
  local listed
  listed=$(printf '%s\n' "$text" | sed -n '/^TOPICS$/,/^EXIT STATUS$/p' |
    awk '/^       [^ ]/ { tag = $0; next }
         tag != "" && /^              [^ ]/ { print tag }
         { tag = "" }' |
    sed 's/^ *//; s/, /\n/g' | sed "s/^'\(.*\)'\$/\1/; s/^no topic\$//" |
    LC_ALL=C sort)
  expect "keys listed under TOPICS, each whole" "$(topics | LC_ALL=C sort)" "$listed"
  check_quoted_keys "the man page" "$text"
  # The message of a failed write, as the page quotes it (its reason
  # standing for the system's words), is the program's to the letter.
  local said quoted
  said=$("${runner[@]}" "$build/qhint" lst 2>&1 >/dev/full)
  quoted=$(printf '%s\n' "$text" | sed -n 's/^ *\(qhint: .*reason\)$/\1/p')
  expect "the write error as the man page quotes it" \
    "${said%No space left on device}reason" "$quoted"
  mkdir "$work/man" && cp "$page" "$work/man/"
  check_no_fun_words "$work/man"
  # Under each tag, the one line that packaging/topics.txt says of the
  # screen, as every document says it.
  local described
  described=$(printf '%s\n' "$text" | sed -n '/^TOPICS$/,/^EXIT STATUS$/p' |
    awk '/^       [^ ]/ { tag = 1; next }
         tag && /^              [^ ]/ { sub(/^ +/, ""); print }
         { tag = 0 }')
  expect "the descriptions under TOPICS, as packaging/topics.txt has them" \
    "$(descriptions)" "$described"
  check_man_statuses "$text"
  check_man_carets "$text"
  check_man_examples "$text"
}

# The descriptions of packaging/topics.txt, one a screen, in order.
descriptions() { grep -v -e '^#' -e '^$' "$here/../packaging/topics.txt" | cut -d'|' -f3; }

# man_section TEXT NAME: the lines of the section NAME of a page as text.
man_section() {
  printf '%s\n' "$1" | awk -v name="$2" '$0 == name { inside = 1; next }
    inside && /^[A-Z]/ { exit } inside { print }'
}

# check_man_statuses TEXT: the exit statuses the page lists are the ones
# the program gives: 0 whatever the topic, 1 when writing fails, with the
# page's message; a file-size limit ends it so too, as the page says.
check_man_statuses() {
  local listed
  listed=$(man_section "$1" "EXIT STATUS" | awk '/^       [0-9]+( |$)/ { print $1 }' | paste -sd' ')
  expect "the exit statuses the man page lists" "0 1" "$listed"
  local topic status
  for topic in "" lst Mizo whale "$(printf '%0300d' 7)"; do
    "${runner[@]}" "$build/qhint" "$topic" >/dev/null 2>&1
    status=$?
    expect "exit status 0 for the topic '${topic:0:12}', as the man page says" 0 "$status"
  done
  "${runner[@]}" "$build/qhint" lst >/dev/full 2>/dev/null
  status=$?
  expect "exit status 1 for a failed write, as the man page says" 1 "$status"
  if [ "${#runner[@]}" -eq 0 ]; then
    local said
    said=$( (ulimit -f 0 && "$build/qhint" lst >"$work/limited") 2>&1)
    status=$?
    expect "a file-size limit, as the man page says: its message and status" \
      "qhint: write error: File too large 1" "$said $status"
  fi
}

# byte_char N: the byte of code N.
byte_char() { printf '%b' "\\0$(printf %o "$1")"; }

# check_man_carets TEXT: the page's rule for the control characters of an
# echoed topic, which the program follows. Each byte from 1 to 31 (0 ends
# an argument) and 127 is shown as cat -v shows it, as the page says; the
# ones the page names are shown as it names them; every other byte is
# echoed unchanged.
check_man_carets() {
  local notes
  notes=$(man_section "$1" NOTES | tr -s ' \n' '  ')
  [[ $notes == *"Each byte from 0 to 31 is shown as ^ followed by the character 64 codes above it"* ]] &&
    [[ $notes == *"byte 127 as ^?"* ]] && pass "the man page's caret rule" ||
    fail "the man page does not give the caret rule that this test checks"
  # echoed TEXT: how the closing screen shows the topic aTEXTb.
  echoed() {
    "${runner[@]}" "$build/qhint" "a${1}b" |
      LC_ALL=C sed -n 's/^Sorry, but "a\(.*\)b" is not in my list\.\.\.$/\1/p'
  }
  # All of them in one topic, each after a full stop; a line feed, which
  # $(...) would take off the end, is never the last.
  local byte topic="" want=""
  for byte in $(seq 1 31) 127; do
    if [ "$byte" -eq 10 ]; then topic+=$'.\n'; else topic+=.$(byte_char "$byte"); fi
    if [ "$byte" -eq 127 ]; then want+=".^?"; else want+=".^$(byte_char $((byte + 64)))"; fi
  done
  expect "control bytes echoed as the man page says" "$want" "$(echoed "$topic")"
  local pair name caret shown
  for pair in "escape:^[:27" "a line feed:^J:10" "a tab:^I:9"; do
    IFS=: read -r name caret byte <<<"$pair"
    [[ $notes == *"$caret for $name"* ]] || { fail "the man page names no $caret for $name"; continue; }
    if [ "$byte" -eq 10 ]; then shown=$(echoed $'\n'); else shown=$(echoed "$(byte_char "$byte")"); fi
    expect "$caret for $name, as the man page says" "$caret" "$shown"
  done
  local others=""
  for byte in 32 34 39 $(seq 128 255); do others+=$(byte_char "$byte"); done
  [ "$(echoed "$others")" = "$others" ] && pass "blanks, quotes and bytes above 127 echoed unchanged" ||
    fail "blanks, quotes and bytes above 127 not echoed unchanged"
}

# check_man_examples TEXT: each command under EXAMPLES, run, writes the
# screen of its topic (tests/keys.list), a pager taken for cat.
check_man_examples() {
  local command ran=0
  while IFS= read -r command; do
    local words topic screen
    read -r -a words <<<"${command%% | *}"
    [ "${words[0]}" = qhint ] && [ "${#words[@]}" -eq 2 ] ||
      { fail "an example that is not qhint TOPIC: $command"; continue; }
    topic=${words[1]}
    topic=${topic#\'} topic=${topic%\'}
    screen=$(key_screen "$topic")
    [ -n "$screen" ] || { fail "the example $command: no key $topic"; continue; }
    "${runner[@]}" "$build/qhint" "$topic" | cat >"$work/example.out"
    if cmp -s "$work/example.out" "$here/expected/$screen.txt"; then
      pass "the man page's example $command"
    else
      fail "the man page's example $command: not the $screen screen"
      [ "$screen" != lst ] || lst_differences "$work/example.out" "$here/expected/lst.txt"
    fi
    ran=$((ran + 1))
  done < <(man_section "$1" EXAMPLES | sed -n 's/^       \(qhint.*\)$/\1/p')
  [ "$ran" -gt 0 ] || fail "the man page shows no example"
}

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

# same_files PREFIX MAN LICENSE ZSH_DIR: the completions, the man page
# and the license in the unpacked tree below PREFIX are the build's, byte for
# byte, where the layout puts them (a .gz man page compared unpacked; no
# LICENSE given where the layout words it anew).
same_files() {
  local root=$1 man=$2 license=$3 zsh=$4
  cmp -s "$build/packaging/qhint.bash" "$root/share/bash-completion/completions/qhint" &&
    cmp -s "$build/packaging/qhint.fish" "$root/share/fish/vendor_completions.d/qhint.fish" &&
    cmp -s "$build/packaging/_qhint" "$root/$zsh/_qhint" && pass "the completions" ||
    fail "the completions differ from the build's"
  if [[ $man == *.gz ]]; then
    gzip -dc "$root/$man" | cmp -s - "$build/packaging/qhint.1"
  else
    cmp -s "$root/$man" "$build/packaging/qhint.1"
  fi && pass "$man" || fail "$man differs from the build's man page"
  if [ -n "$license" ]; then
    cmp -s "$root/$license" "$here/../LICENSE" && pass "$license" ||
      fail "$license is not the license"
  fi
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

test_deb() {
  package DEB "qhint_${version}_${debian_arch}.deb" || return
  local field
  for field in Package:qhint Section:utils Architecture:$debian_arch \
    Recommends:bash-completion; do
    expect "control field ${field%%:*}" "${field#*:}" \
      "$(dpkg-deb -f "$package" "${field%%:*}")"
  done
  for field in Version Maintainer Homepage Description; do
    [ -n "$(dpkg-deb -f "$package" "$field")" ] && pass "$field field" || fail "no $field field"
  done
  # The C library it needs, as dpkg-shlibdeps finds it where it can read
  # that library: on this machine.
  local depends
  depends=$(dpkg-deb -f "$package" Depends)
  if [ "${#runner[@]}" -eq 0 ]; then
    mkdir -p "$work/shlibdeps/debian"
    touch "$work/shlibdeps/debian/control"
    expect "Depends, as dpkg-shlibdeps has it" \
      "$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "$build/packaging/qhint" 2>/dev/null |
        sed 's/^shlibs:Depends=//')" "$depends"
  else
    [[ $depends =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] && pass "Depends" || fail "Depends: $depends"
  fi
  # Debian's layout: the man page gzipped, the license as the copyright
  # file beside the changelog, zsh's completion where Debian's zsh looks,
  # and lintian's overrides.
  local want=("${layout_files[@]/#/usr/}")
  want=("${want[@]/%qhint.1/qhint.1.gz}")
  want=("${want[@]/%\/LICENSE//copyright}")
  want=("${want[@]/site-functions/vendor-completions}"
    usr/share/doc/qhint/changelog.gz usr/share/lintian/overrides/qhint)
  expect "files in the .deb" "$(printf '%s\n' "${want[@]}" | LC_ALL=C sort)" \
    "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)"
  check_modes "the .deb" < <(dpkg-deb -c "$package" | awk '{ print $1, $6 }')
  # The copyright file as Debian's tools read it: its paragraphs, and the
  # license whole in the last (a line of blanks alone would end it early).
  expect "the copyright file, as Dpkg::Control reads it" \
    "Format Upstream-Name Upstream-Contact Source|Files Copyright License|License" \
    "$(perl -MDpkg::Control -e '
      my @paragraphs;
      open(my $file, "<", $ARGV[0]) or die;
      while (1) {
        my $p = Dpkg::Control->new(type => CTRL_COPYRIGHT_HEADER);
        last unless $p->parse($file, $ARGV[0]);
        push @paragraphs, join(" ", keys %$p);
        $license = $p->{License};
      }
      print join("|", @paragraphs), "\n";
      print STDERR $license;' "$build/packaging/copyright" 2>"$work/license")"
  expect "the license in the copyright file" \
    "$(sed -n '/^Permission is hereby granted/,$p' "$here/../LICENSE")" \
    "$(sed '1d; s/^ //' "$work/license")"
  expect "the copyright file's Format, Debian's machine-readable one" \
    https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/ \
    "$(sed -n 's/^Format: //p' "$build/packaging/copyright")"
  # The changelog as the package holds it and dpkg reads it: with no
  # warning (dpkg-parsechangelog only warns of a badly formed line), of
  # this package, version and maintainer, on a day of the calendar.
  dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/doc/qhint/changelog.gz |
    gzip -dc >"$work/changelog"
  expect "dpkg-parsechangelog's warnings on the changelog" "" \
    "$(dpkg-parsechangelog -l "$work/changelog" 2>&1 >/dev/null)"
  for field in Source:qhint "Version:$(dpkg-deb -f "$package" Version)" \
    "Maintainer:$(dpkg-deb -f "$package" Maintainer)"; do
    expect "the changelog's ${field%%:*}" "${field#*:}" \
      "$(dpkg-parsechangelog -l "$work/changelog" -S "${field%%:*}" 2>/dev/null)"
  done
  check_weekday "the changelog's date" "$(dpkg-parsechangelog -l "$work/changelog" -S Date 2>/dev/null)"

  # Install it into a root of its own, run it, remove it.
  local root=$work/root
  if scratch_dpkg "$root" -i "$package" >"$work/dpkg.log" 2>&1; then pass "dpkg -i"
  else fail "dpkg -i"; cat "$work/dpkg.log"; fi
  check_runs "$root/usr/bin/qhint"
  # Qhint binds lazily, but where the configuration's link flags ask for
  # binding at start-up (-z now, as Debian's hardening flags do; CTest
  # gives the test those flags), the packaged program must have it.
  if [[ " ${QHINT_LINK_FLAGS:-} " =~ [\ ,]-z[\ ,]?now[\ ,] ]]; then
    readelf --wide --dynamic "$root/usr/bin/qhint" 2>&1 |
      grep -q -E '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' &&
      pass "bound at start-up, as the link flags ask" ||
      fail "the link flags ask for -z now ($QHINT_LINK_FLAGS), but the program binds lazily"
  fi
  same_files "$root/usr" share/man/man1/qhint.1.gz "" share/zsh/vendor-completions
  if scratch_dpkg "$root" -r qhint >"$work/dpkg.log" 2>&1; then pass "dpkg -r"
  else fail "dpkg -r"; cat "$work/dpkg.log"; fi
  expect "files left after dpkg -r" "" "$(find "$root/usr" -type f 2>/dev/null)"
}

# lintian, Debian's own check of a package, finds nothing to report, not
# even for information; the tags that cannot be mended are overridden in
# the package itself.
test_lintian() {
  package DEB "qhint_${version}_${debian_arch}.deb" || return
  local status=0
  lintian --display-info --fail-on error,warning,info "$package" >"$work/lintian.log" 2>&1 || status=$?
  expect "lintian's report" "" \
    "$(grep -v '^running with root privileges' "$work/lintian.log")"
  [ "$status" -eq 0 ] && pass "lintian exit status" || fail "lintian exit status $status"
}

test_rpm() {
  package RPM "qhint-$version-1.${rpm_arch}.rpm" || return
  local query
  query=$(rpm -qp --qf '%{NAME}|%{ARCH}|%{LICENSE}|%{BUILDHOST}\n' "$package")
  expect "name, machine, license and build host" \
    "qhint|$rpm_arch|MIT|reproducible" "$query"
  local tag
  for tag in SUMMARY DESCRIPTION URL PACKAGER; do
    [ -n "$(rpm -qp --qf "%{$tag}" "$package" | sed '/^(none)$/d')" ] && pass "$tag tag" ||
      fail "no $tag tag"
  done
  # The C library is required as rpm found it in the program.
  rpm -qp --requires "$package" | grep -q '^libc\.so\.6(GLIBC_2\.[0-9]*)' && pass "Requires" ||
    fail "no generated Requires on libc.so.6: $(rpm -qp --requires "$package" | paste -sd' ')"
  # Fedora's layout: the man page gzipped, the license marked as such
  # where %license puts it, and no folder of the system's.
  local want=("${layout_files[@]/#//usr/}")
  want=("${want[@]/%qhint.1/qhint.1.gz}")
  want=("${want[@]/%doc\/qhint\/LICENSE/licenses/qhint/LICENSE}" /usr/share/licenses/qhint)
  expect "files and folders in the .rpm" "$(printf '%s\n' "${want[@]}" | LC_ALL=C sort)" \
    "$(rpm -qlp "$package" | LC_ALL=C sort)"
  check_modes "the .rpm" < <(rpm -qlvp "$package" | awk '{ print $1, $NF }')
  expect "the license, marked so" "/usr/share/licenses/qhint/LICENSE" \
    "$(rpm -qp --qf '[%{FILEFLAGS:fflags}|%{FILENAMES}\n]' "$package" | sed -n 's/^l|//p')"
  # The changelog's dates as the recipe that the source tarball carries
  # writes them, and cpack gives rpmbuild: rpmbuild only warns of a
  # weekday that is not its day's, and the package holds the day alone.
  local headings heading
  headings=$(sed -n '/^%changelog$/,$s/^\* //p' "$build/packaging/qhint.spec")
  [ -n "$headings" ] && pass "entries under the recipe's %changelog" ||
    fail "no entry under the %changelog of $build/packaging/qhint.spec"
  while read -r heading; do
    check_weekday "the recipe's changelog, $heading" "$heading"
  done <<<"$headings"
  read -r _ heading <<<"$headings"
  expect "the package's changelog dated as the recipe's" \
    "$(LC_ALL=C date -u -d "$(cut -d' ' -f1-3 <<<"$heading")" +%F 2>/dev/null)" \
    "$(date -u -d "@$(rpm -qp --qf '%{CHANGELOGTIME}' "$package")" +%F)"

  mkdir "$work/x" && (cd "$work/x" && rpm2cpio "$package" | cpio -idm --quiet) ||
    fail "rpm2cpio"
  check_runs "$work/x/usr/bin/qhint"
  same_files "$work/x/usr" share/man/man1/qhint.1.gz share/licenses/qhint/LICENSE \
    share/zsh/site-functions
}

# rpmlint, with the settings of the distributions that take the package
# (packaging/rpmlint.toml), finds nothing but the missing signature: a
# release is signed when it is published, with a key that the build never
# holds.
test_rpmlint() {
  package RPM "qhint-$version-1.${rpm_arch}.rpm" || return
  rpmlint -c "$here/../packaging/rpmlint.toml" "$package" >"$work/rpmlint.log" 2>&1
  local found
  found=$(grep -E '^[^ ]+: [EW]: ' "$work/rpmlint.log")
  # rpmlint 2.4 looks for a man page by its section, not by its name, so
  # it warns of every program; the rpm test sees that the page is there.
  if [[ $(rpmlint --version) == 2.4.* ]]; then
    found=$(grep -v ': W: no-manual-page-for-binary qhint$' <<<"$found")
  fi
  expect "rpmlint's errors and warnings" "qhint.$rpm_arch: E: no-signature" "$found"
}

test_tgz() {
  # Only a tarball of the static program has the release's name.
  local name=qhint-$version-linux-$machine_name static=
  if cache_has "$build/CMakeCache.txt" QHINT_STATIC:BOOL=ON; then
    static=yes
  else
    name+=-dynamic
  fi
  package TGZ "$name.tar.gz" || return
  mkdir "$work/x" && tar -xzf "$package" -C "$work/x"
  expect "the tarball's top folder" "$name" "$(ls "$work/x")"
  local root=$work/x/$name
  expect "files in the tarball" "$(printf '%s\n' "${layout_files[@]}")" "$(list_files "$root")"
  check_modes "the tarball" < <(archive_modes "$package")
  same_files "$root" share/man/man1/qhint.1 share/doc/qhint/LICENSE share/zsh/site-functions
  # Stripped: no symbol table, nor the debugging sections of musl's
  # library.
  local sections
  sections=$(readelf --wide --sections "$root/bin/qhint" 2>&1)
  if grep -q -E '\.(symtab|debug_[a-z]*)\b' <<<"$sections"; then
    fail "bin/qhint is not stripped: $(grep -o -E '\.(symtab|debug_[a-z]*)' <<<"$sections" | paste -sd' ')"
  else
    pass "bin/qhint is stripped"
  fi
  # Built with QHINT_STATIC, the program is static: no loader, no library,
  # and it runs without the machine's C library beside the emulator.
  if [ -n "$static" ]; then
    local headers
    headers=$(readelf --wide --program-headers --dynamic "$root/bin/qhint" 2>&1)
    if grep -q -E 'INTERP|\(NEEDED\)' <<<"$headers"; then
      fail "bin/qhint is not static: $(grep -E 'INTERP|NEEDED' <<<"$headers" | paste -sd' ')"
    else
      pass "bin/qhint is static"
    fi
    # Linked against musl where the machine has it: nothing of glibc, whose
    # static programs name it dozens of times; and small, at most 64 KiB on
    # every machine.
    if grep -q '^QHINT_MUSL:STRING=.' "$build/CMakeCache.txt"; then
      if LC_ALL=C grep -q -a -E 'glibc|GNU C Library' "$root/bin/qhint"; then
        fail "bin/qhint holds glibc, not musl"
      else
        pass "bin/qhint holds nothing of glibc"
      fi
      local size
      size=$(stat -c %s "$root/bin/qhint")
      if [ "$size" -gt 65536 ]; then
        fail "bin/qhint is $size bytes, over 64 KiB"
      else
        pass "bin/qhint is $size bytes, at most 64 KiB"
      fi
    fi
    check_runs "$root/bin/qhint" "${runner[@]:0:1}"
  else
    check_runs "$root/bin/qhint"
  fi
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

# check_crlf_text FILE...: each is a text file that DOS and Windows show
# alike: every line ended in CR LF, no byte outside printable ASCII.
check_crlf_text() {
  local text
  for text in "$@"; do
    if is_crlf_text "$text"; then
      pass "$(basename "$text") as 7-bit text in CR LF"
    else
      fail "$(basename "$text"): a line that is not 7-bit text ended in CR LF"
    fi
  done
}

# check_guide FILE: a user's guide in a zip. Its table of topics (the
# indented lines after the Topics heading) names every key of the topic
# table (tests/keys.list) as a word of its own; it gives no fun word away;
# and every line fits the 80 columns of a DOS screen, where one of 80
# would leave an empty row after it.
check_guide() {
  local guide=$1 what
  what=$(basename "$guide")
  local table key missing=""
  table=$(tr -d '\r' <"$guide" | awk '
    /^Topics$/ { heading = 1; next }
    heading && /^-+$/ { inside = 1; next }
    inside && /^ / { print; seen = 1; next }
    inside && seen { exit }')
  [ -n "$table" ] && pass "$what has a table of topics" || fail "$what has no table of topics"
  while read -r key _; do
    [[ $key == \#* || -z $key ]] && continue
    # shellcheck disable=SC2020 # blanks and commas alike end a word
    printf '%s\n' "$table" | tr ' ,' '\n\n' | grep -q -x -F -- "$key" || missing+=" $key"
  done <"$here/keys.list"
  expect "keys missing from the topics of $what" "" "$missing"
  # Each row's description stands after its keys, two blanks at least from
  # them, as packaging/topics.txt has it.
  expect "the descriptions of the topics of $what, as packaging/topics.txt has them" \
    "$(descriptions)" "$(printf '%s\n' "$table" | sed -E 's/^.*[^ ]  +//')"
  local hits
  hits=$(grep -v '^#' "$here/fun_words.list" | cut -d'|' -f1 |
    grep -n -w -F -f - "$guide")
  expect "fun words in $what" "" "$hits"
  expect "lines of $what wider than 79 columns" "" \
    "$(tr -d '\r' <"$guide" | awk 'length > 79')"
}

# A Windows package: qhint.exe, the user's guide and the license as
# Windows text files; qhint.exe runs (under QHINT_RUNNER, wine), writes
# CR LF line ends, and a full device ends it with status 1.
test_zip() {
  local name
  name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  [[ $name == qhint-"$version"-win* ]] || fail "the zip is named $name"
  package ZIP "$name.zip" || return
  mkdir "$work/x" && (cd "$work/x" && cmake -E tar xf "$package")
  expect "the zip's top folder" "$name" "$(ls "$work/x")"
  # The guide names the folder that unpacking the zip makes.
  local guide_text
  guide_text=$(tr -d '\r' <"$work/x/$name/README.txt" | tr -s ' \n' '  ')
  local folders=${guide_text#*holds one folder, named as the zip is (}
  folders=" ${folders%%)*} "
  [[ $guide_text == *"named as the zip is ("* && ${folders// or / } == *" $name "* ]] &&
    pass "the guide names the zip's folder, $name" || fail "the guide does not name the zip's folder, $name"
  expect "files in the zip" "$(printf 'LICENSE.txt\nREADME.txt\nqhint.exe')" \
    "$(list_files "$work/x/$name")"
  check_modes "the zip" < <(archive_modes "$package")
  check_crlf_text "$work/x/$name/README.txt" "$work/x/$name/LICENSE.txt"
  check_guide "$work/x/$name/README.txt"
  cmp -s <(tr -d '\r' <"$work/x/$name/LICENSE.txt") "$here/../LICENSE" && pass "LICENSE.txt" ||
    fail "LICENSE.txt is not the license"
  # A 32-bit program in the win32 zip, a 64-bit one in the win64 zip.
  local kind="PE32 executable" got
  [[ $name == *-win64 ]] && kind="PE32+ executable"
  got=$(file -b "$work/x/$name/qhint.exe")
  [[ $got == "$kind "* ]] && pass "qhint.exe is a $kind" || fail "qhint.exe in $name.zip is: $got"
  sed 's/$/\r/' "$here/expected/lst.txt" >"$work/lst.crlf"
  if "${runner[@]}" "$work/x/$name/qhint.exe" lst | cmp -s - "$work/lst.crlf"; then
    pass "qhint.exe lst from the zip"
  else
    fail "qhint.exe lst from the zip"
  fi
  "${runner[@]}" "$work/x/$name/qhint.exe" lst >/dev/full 2>/dev/null
  local status=$?
  [ "$status" -eq 1 ] && pass "qhint.exe lst >/dev/full" ||
    fail "qhint.exe lst >/dev/full: status $status, not 1"
  check_guide_files "$work/x/$name/README.txt" "$work/x/$name"
  check_windows_examples "$work/x/$name"
}

# check_guide_files GUIDE FOLDER: the files that the guide's Files section
# names, with DOS's backslashes, are the files of FOLDER, the unpacked zip.
check_guide_files() {
  local named
  named=$(tr -d '\r' <"$1" | awk '/^Files$/ { inside = 1; next }
    inside && /^    [^ ]/ { print $1 }' | tr '\134' / | LC_ALL=C sort)
  expect "the files that $(basename "$1") names, as the zip holds them" \
    "$(list_files "$2" | LC_ALL=C sort)" "$named"
}

# check_windows_examples FOLDER: each example of the Windows guide, run in
# a batch file in the folder of the unpacked zip, as a user types them one
# after another at a Command Prompt there, does what the guide says: qhint
# TOPIC writes its screen (tests/keys.list), one redirected into a file
# writes it there and nothing on the console, and echo %ERRORLEVEL% shows
# 0 after them.
check_windows_examples() {
  local folder=$1 command n=0 topic file
  local -a commands=()
  mapfile -t commands < <(guide_examples "$folder/README.txt")
  [ "${#commands[@]}" -gt 0 ] || { fail "the Windows guide shows no example"; return; }
  # And those its prose gives: a quoted topic, and the two keys that need
  # no quotes at a Command Prompt.
  local prose
  prose=$(tr -d '\r' <"$folder/README.txt" | tr -s ' \n' '  ')
  [[ $prose =~ In\ a\ Command\ Prompt,\ (qhint\ \"[^\"]*\")\ shows\ the\ closing\ screen ]] &&
    commands+=("${BASH_REMATCH[1]}") || fail "the Windows guide's quoted topic is not where this test reads it"
  [[ $prose == *"/? and ? need no quotes there"* ]] && commands+=("qhint /?" "qhint ?") ||
    fail "the Windows guide says not that /? and ? need no quotes"
  : >"$folder/T.BAT"
  for command in "${commands[@]}"; do
    printf '@echo ==== %d\r\n@%s\r\n' "$n" "$command" >>"$folder/T.BAT"
    n=$((n + 1))
  done
  (cd "$folder" && "${runner[@]}" cmd /c T.BAT) >"$work/examples" 2>&1
  n=0
  for command in "${commands[@]}"; do
    awk -v n="$n" '$0 == "==== " n "\r" { inside = 1; next }
      /^==== / { inside = 0 } inside' "$work/examples" >"$work/example.$n"
    if [[ $command =~ ^qhint\ (\"[^\"]*\")$ ]]; then
      # Quotes and all, the topic is no key.
      cmp -s "$work/example.$n" <(closing_screen "${BASH_REMATCH[1]}" | sed 's/$/\r/') &&
        pass "the example $command: the closing screen for ${BASH_REMATCH[1]}" ||
        fail "the example $command: not the closing screen for ${BASH_REMATCH[1]}"
      n=$((n + 1))
      continue
    elif [[ $command =~ ^qhint\ ([^ ]+)$ ]]; then
      topic=${BASH_REMATCH[1]} file=$work/example.$n
    elif [[ $command =~ ^qhint\ ([^ ]+)\ \>\ ([^ ]+)$ ]]; then
      topic=${BASH_REMATCH[1]} file=$folder/${BASH_REMATCH[2]}
      [ -s "$work/example.$n" ] && fail "the example $command wrote on the console"
    elif [ "$command" = "echo %ERRORLEVEL%" ]; then
      expect "the example $command" "0"$'\r' "$(cat "$work/example.$n")"
      n=$((n + 1))
      continue
    else
      fail "an example of the Windows guide that this test cannot run: $command"
      n=$((n + 1))
      continue
    fi
    local screen
    screen=$(key_screen "$topic")
    if [ -n "$screen" ] && cmp -s "$file" <(sed 's/$/\r/' "$here/expected/$screen.txt"); then
      pass "the example $command"
    else
      fail "the example $command: not the screen of $topic"
      cat -A "$file" | head -5
    fi
    n=$((n + 1))
  done
}

# The DOS package, in the FreeDOS layout: the program as built, and text
# files that DOS can show, lines ended in CR LF, the user's guide among
# them.
test_dos-zip() {
  package ZIP "qhint-$version-dos.zip" || return
  mkdir "$work/x" && (cd "$work/x" && cmake -E tar xf "$package")
  expect "files in the zip" \
    "$(printf '%s\n' APPINFO/QHINT.LSM BIN/QHINT.COM DOC/QHINT/LICENSE.TXT DOC/QHINT/README.TXT)" \
    "$(list_files "$work/x")"
  cmp -s "$build/qhint.com" "$work/x/BIN/QHINT.COM" && pass "BIN/QHINT.COM" ||
    fail "BIN/QHINT.COM is not the qhint.com built"
  check_modes "the zip" < <(archive_modes "$package")
  check_crlf_text "$work/x/APPINFO/QHINT.LSM" "$work/x/DOC/QHINT/LICENSE.TXT" \
    "$work/x/DOC/QHINT/README.TXT"
  local lsm=$work/x/APPINFO/QHINT.LSM
  expect "QHINT.LSM begins and ends" "Begin3 End" \
    "$(tr -d '\r' <"$lsm" | sed -n '1p;$p' | paste -sd' ')"
  local field
  for field in Title Version Entered-date Description Keywords Platforms Copying-policy; do
    tr -d '\r' <"$lsm" | grep -q "^$field: *[^ ]" && pass "QHINT.LSM $field" ||
      fail "QHINT.LSM has no $field"
  done
  # A day of the calendar, written YYYY-MM-DD: date reads it back the same.
  local entered
  entered=$(tr -d '\r' <"$lsm" | sed -n 's/^Entered-date: *//p')
  [[ $entered =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] &&
    [ "$(date -u -d "$entered" +%F 2>/dev/null)" = "$entered" ] && pass "Entered-date" ||
    fail "Entered-date is not a date as YYYY-MM-DD: $entered"
  check_guide "$work/x/DOC/QHINT/README.TXT"
  expect "QHINT.LSM's version, the project's" "$version" \
    "$(tr -d '\r' <"$lsm" | sed -n 's/^Version: *//p')"
  check_guide_files "$work/x/DOC/QHINT/README.TXT" "$work/x"
  check_dos_install "$work/x/DOC/QHINT/README.TXT" "$work/x"
}

# check_dos_install GUIDE FOLDER: the names that the DOS guide's install
# and remove commands use are the zip's (FOLDER, unpacked): FDINST
# installs the zip saved under the 8.3 name the guide gives, and removes
# the package by its name, that of its description in APPINFO; the
# program the guide has copied by hand is in the zip.
check_dos_install() {
  local text saved installed removed copied
  text=$(tr -d '\r' <"$1")
  saved=$(printf '%s\n' "$text" | tr '\n' ' ' | sed -n 's/.*save the zip under an 8\.3 name, \([^ ,]*\), .*/\1/p')
  installed=$(printf '%s\n' "$text" | sed -n 's/^    FDINST INSTALL \(.*\)$/\1/p')
  removed=$(printf '%s\n' "$text" | sed -n 's/^    FDINST REMOVE \(.*\)$/\1/p')
  copied=$(printf '%s\n' "$text" | sed -n 's/.*copy \([^ ]*\) into a directory.*/\1/p')
  [[ $saved =~ ^[A-Z0-9_-]{1,8}\.ZIP$ ]] && pass "the guide's zip name, $saved, is 8.3" ||
    fail "the guide's zip name is not an 8.3 name: '$saved'"
  expect "the zip FDINST INSTALL takes, as the guide names it" "$saved" "$installed"
  expect "the package FDINST REMOVE takes, as APPINFO names it" \
    "$(find "$2/APPINFO" -name '*.LSM' -printf '%f\n' | sed 's/\.LSM$//')" "$removed"
  expect "the zip, as its package is named" "$removed.ZIP" "$saved"
  [ -n "$copied" ] && [ -f "$2/$(printf '%s' "$copied" | tr '\134' /)" ] &&
    pass "the program the guide copies, $copied, is in the zip" ||
    fail "the guide copies '$copied', which the zip does not hold"
}

run_group "$group"
