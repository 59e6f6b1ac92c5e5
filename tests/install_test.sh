#!/usr/bin/env bash
# Checks the tree that `cmake --install` makes of a finished build, with
# --prefix and with DESTDIR, and the man page that it installs: as groff
# reads it, and that what it says of the topics, the exit statuses, the
# echoed control bytes and its examples is what the program does.
#
#   install_test.sh BUILD_DIR LIST_TOPICS GROUP
#   install_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). BUILD_DIR, LIST_TOPICS and the variables that
# CTest gives are those of every script of the packages' checks, read by
# tests/packaging_lib.sh, which holds the helpers they share.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
tree     posix
man      posix  groff col
'
answer_groups "$@"
usage_unless 3 3 "$@"
source "$here/packaging_lib.sh" "$@"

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

run_group "$group"
