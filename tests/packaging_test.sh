#!/usr/bin/env bash
# Checks what `cmake --install` and CPack make of a finished build: the
# installed tree, the man page, the shell completions and the packages.
#
#   packaging_test.sh BUILD_DIR LIST_TOPICS GROUP
#
# GROUP is one of: tree man bash zsh fish deb lintian tgz, zip for the
# Windows build or dos-zip for the DOS one. LIST_TOPICS is the tool that
# prints the program's own topic keys (and, with --fun-words, the words
# that no installed text may give away); the zip groups do without it.
set -u

build=$(cd "$1" && pwd)
list_topics=$2
[ -e "$list_topics" ] && list_topics=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
group=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"

# expect WHAT WANT GOT: compares two strings, shows both when they differ.
expect() {
  if [ "$2" == "$3" ]; then
    pass
  else
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -40
  fi
}

# The files of the install tree, relative to its prefix.
tree_files=(
  bin/qhint
  share/bash-completion/completions/qhint
  share/doc/qhint/LICENSE
  share/fish/vendor_completions.d/qhint.fish
  share/man/man1/qhint.1
  share/zsh/site-functions/_qhint
)

# list_files DIR: every file below DIR, relative to it, sorted.
list_files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# check_runs QHINT: the program in a tree works.
check_runs() {
  if "$1" lst | cmp -s - "$here/expected/lst.txt"; then pass; else fail "$1 lst"; fi
}

# check_no_fun_words DIR: no installed text gives a fun word away. The
# program itself must hold them, so bin/ is not searched.
check_no_fun_words() {
  local words hits
  words=$("$list_topics" --fun-words)
  if [ -z "$words" ]; then
    fail "no fun words to look for"
    return
  fi
  hits=$(cd "$1" && printf '%s\n' "$words" |
    grep -r -n -w -F -f - --exclude-dir=bin .)
  expect "fun words in installed files" "" "$hits"
}

test_tree() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  expect "files installed with --prefix" "$(printf '%s\n' "${tree_files[@]}")" \
    "$(list_files "$work/prefix")"
  [ -x "$work/prefix/bin/qhint" ] && pass || fail "bin/qhint is not executable"
  check_runs "$work/prefix/bin/qhint"
  check_no_fun_words "$work/prefix"

  DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/q >/dev/null
  expect "files installed with DESTDIR" \
    "$(printf 'opt/q/%s\n' "${tree_files[@]}")" "$(list_files "$work/stage")"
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
    printf '%s\n' "$text" | grep -q "^$section\$" && pass ||
      fail "no $section section"
  done
  # Every key of the topic table is listed under TOPICS.
  local topics key missing=""
  topics=$(printf '%s\n' "$text" | sed -n '/^TOPICS$/,/^EXIT STATUS$/p')
  while IFS= read -r key; do
    [ -z "$key" ] && continue
    printf '%s\n' "$topics" | grep -q -F -- "$key" || missing+=" $key"
  done < <("$list_topics")
  expect "keys missing from TOPICS" "" "$missing"
  mkdir "$work/man" && cp "$page" "$work/man/"
  check_no_fun_words "$work/man"
}

# The keys that complete a word: from the tool, those starting with it.
keys_for() {
  "$list_topics" | awk -v w="$1" 'length($0) > 0 && index($0, w) == 1'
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

# package GENERATOR: builds it into $work/pkg and names the file in $package.
package() {
  cpack -G "$1" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; return 1; }
  package=$(find "$work/pkg" -maxdepth 1 -type f -name "$2")
}

test_deb() {
  if ! package DEB 'qhint_*.deb' || [ -z "$package" ]; then
    fail "cpack -G DEB"
    return
  fi
  local field
  for field in Package:qhint Section:utils Architecture:amd64; do
    expect "control field ${field%%:*}" "${field#*:}" \
      "$(dpkg-deb -f "$package" "${field%%:*}")"
  done
  for field in Version Maintainer Homepage Depends Description; do
    [ -n "$(dpkg-deb -f "$package" "$field")" ] && pass || fail "no $field field"
  done
  # Debian's layout: the man page gzipped, the license as the copyright
  # file beside the changelog, and lintian's overrides.
  local want=("${tree_files[@]/#/usr/}")
  want=("${want[@]/%qhint.1/qhint.1.gz}")
  want=("${want[@]/%\/LICENSE//copyright}" usr/share/doc/qhint/changelog.gz
    usr/share/lintian/overrides/qhint)
  expect "files in the .deb" "$(printf '%s\n' "${want[@]}" | LC_ALL=C sort)" \
    "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)"

  # Install it into a root of its own, run it, remove it.
  local root=$work/root
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  local dpkg=(dpkg --root="$root" --force-not-root --force-depends
    --force-script-chrootless --log=/dev/null)
  if "${dpkg[@]}" -i "$package" >"$work/dpkg.log" 2>&1; then pass
  else fail "dpkg -i"; cat "$work/dpkg.log"; fi
  check_runs "$root/usr/bin/qhint"
  gzip -dc "$root/usr/share/man/man1/qhint.1.gz" | grep -q '^\.TH QHINT 1' &&
    pass || fail "the man page in the .deb"
  if "${dpkg[@]}" -r qhint >"$work/dpkg.log" 2>&1; then pass
  else fail "dpkg -r"; cat "$work/dpkg.log"; fi
  expect "files left after dpkg -r" "" "$(find "$root/usr" -type f 2>/dev/null)"
}

# lintian, Debian's own check of a package, finds nothing to report, not
# even for information; the tags that cannot be mended are overridden in
# the package itself.
test_lintian() {
  if ! package DEB 'qhint_*.deb' || [ -z "$package" ]; then
    fail "cpack -G DEB"
    return
  fi
  local status=0
  lintian --display-info --fail-on error,warning,info "$package" >"$work/lintian.log" 2>&1 || status=$?
  expect "lintian's report" "" \
    "$(grep -v '^running with root privileges' "$work/lintian.log")"
  [ "$status" -eq 0 ] && pass || fail "lintian exit status $status"
}

test_tgz() {
  if ! package TGZ 'qhint-*.tar.gz' || [ -z "$package" ]; then
    fail "cpack -G TGZ"
    return
  fi
  mkdir "$work/x" && tar -xzf "$package" -C "$work/x"
  local top
  top=$(ls "$work/x")
  expect "files in the tarball" "$(printf '%s\n' "${tree_files[@]}")" \
    "$(list_files "$work/x/$top")"
  check_runs "$work/x/$top/bin/qhint"
}

# The Windows package: qhint.exe and the README, qhint.exe runs (under
# QHINT_RUNNER, wine) and writes CR LF line ends.
test_zip() {
  if ! package ZIP 'qhint-*-win64.zip' || [ -z "$package" ]; then
    fail "cpack -G ZIP"
    return
  fi
  mkdir "$work/x" && (cd "$work/x" && cmake -E tar xf "$package")
  local top
  top=$(ls "$work/x")
  expect "files in the zip" "$(printf 'LICENSE.txt\nREADME.md\nqhint.exe')" \
    "$(list_files "$work/x/$top")"
  sed 's/$/\r/' "$here/expected/lst.txt" >"$work/lst.crlf"
  if ${QHINT_RUNNER:+"$QHINT_RUNNER"} "$work/x/$top/qhint.exe" lst | cmp -s - "$work/lst.crlf"; then
    pass
  else
    fail "qhint.exe lst from the zip"
  fi
}

# The DOS package, in the FreeDOS layout: the program as built, and text
# files that DOS can show, lines ended in CR LF.
test_dos-zip() {
  if ! package ZIP 'qhint-*-dos.zip' || [ -z "$package" ]; then
    fail "cpack -G ZIP"
    return
  fi
  mkdir "$work/x" && (cd "$work/x" && cmake -E tar xf "$package")
  expect "files in the zip" \
    "$(printf '%s\n' APPINFO/QHINT.LSM BIN/QHINT.COM DOC/QHINT/LICENSE.TXT DOC/QHINT/README.TXT)" \
    "$(list_files "$work/x")"
  cmp -s "$build/qhint.com" "$work/x/BIN/QHINT.COM" && pass ||
    fail "BIN/QHINT.COM is not the qhint.com built"
  local text
  for text in APPINFO/QHINT.LSM DOC/QHINT/LICENSE.TXT DOC/QHINT/README.TXT; do
    # Every line ends in CR LF, and no byte is outside printable ASCII.
    if LC_ALL=C grep -q -v $'^[ -~\t]*\r$' "$work/x/$text"; then
      fail "$text: a line that is not 7-bit text ended in CR LF"
    else
      pass
    fi
  done
  local lsm=$work/x/APPINFO/QHINT.LSM
  expect "QHINT.LSM begins and ends" "Begin3 End" \
    "$(tr -d '\r' <"$lsm" | sed -n '1p;$p' | paste -sd' ')"
  local field
  for field in Title Version Entered-date Description Keywords Platforms Copying-policy; do
    tr -d '\r' <"$lsm" | grep -q "^$field: *[^ ]" && pass || fail "QHINT.LSM has no $field"
  done
  tr -d '\r' <"$work/x/DOC/QHINT/README.TXT" | head -1 | grep -qx '## Usage' && pass ||
    fail "README.TXT does not start with the Usage part"
}

"test_$group"
finish
