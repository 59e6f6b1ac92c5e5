#!/usr/bin/env bash
# Holds every list of the topics to the program's own table, both ways:
# the table the documents are made from (packaging/topics.txt), the keys
# the tests run (tests/keys.list) and their expected screens, the fun
# words the tests run (tests/fun_words.list), and the topics that
# README.md shows. Each key or word that one of them lacks is named, with
# the file that lacks it.
#
#   topics_test.sh LIST_TOPICS GROUP
#   topics_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). LIST_TOPICS is the tool that prints the
# program's keys (qhint_list_topics), and with --fun-words its fun words;
# QHINT_RUNNER is the command line that runs it when it is built for
# another machine, words split at blanks.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
keys    posix
fun     posix
readme  posix  cmake
'
answer_groups "$@"
usage_unless 2 2 "$@"

list_topics=$1
group=$2
read -r -a runner <<<"${QHINT_RUNNER:-}"
top=$(cd "$here/.." && pwd)
topics_txt=$top/packaging/topics.txt

# The program's table, app/topic_table.h, as the tool prints it.
program() { "${runner[@]}" "$list_topics" "$@"; }

# Rows of a list, comments and empty lines left out.
rows() { grep -v -e '^#' -e '^$' "$1"; }

# The keys of packaging/topics.txt, each with its screen: KEY SCREEN, the
# empty key as "" (no topic).
document_keys() {
  local screen keys key
  while IFS='|' read -r screen keys _; do
    for key in $keys; do
      printf '%s %s\n' "$key" "$screen"
    done
  done < <(rows "$topics_txt")
}

# both_ways WHAT A_NAME A_FILE B_NAME B_FILE: the words of A_FILE and of
# B_FILE, one a line, are the same: each word of one that the other lacks
# fails, named with the file that lacks it.
both_ways() {
  local what=$1 a=$2 a_file=$3 b=$4 b_file=$5 word missing=0
  while IFS= read -r word; do
    fail "$what ${word:-\"\"} is in $a but not in $b"
    missing=1
  done < <(LC_ALL=C comm -23 <(LC_ALL=C sort -u "$a_file") <(LC_ALL=C sort -u "$b_file"))
  while IFS= read -r word; do
    fail "$what ${word:-\"\"} is in $b but not in $a"
    missing=1
  done < <(LC_ALL=C comm -13 <(LC_ALL=C sort -u "$a_file") <(LC_ALL=C sort -u "$b_file"))
  [ "$missing" -eq 0 ] && pass "the ${what}s of $a and of $b"
}

test_keys() {
  local table="the program's table (app/topic_table.h)"
  program | sed 's/^$/""/' >"$work/program"
  [ -s "$work/program" ] && pass "the program lists its keys" || fail "the program lists no key"
  document_keys >"$work/documents"
  cut -d' ' -f1 "$work/documents" >"$work/documents.keys"
  both_ways key "$table" "$work/program" packaging/topics.txt "$work/documents.keys"
  # tests/keys.list has every key but the empty one, which the end-to-end
  # tests run as no argument at all.
  rows "$here/keys.list" >"$work/keys.list"
  cut -d' ' -f1 "$work/keys.list" >"$work/keys.list.keys"
  grep -v -x '""' "$work/program" >"$work/program.nonempty"
  both_ways key "$table" "$work/program.nonempty" tests/keys.list "$work/keys.list.keys"
  # The documents name for each key the screen that the tests expect of it.
  local key screen other differ=0
  while read -r key screen; do
    other=$(awk -v key="$key" '$1 == key { print $2 }' "$work/documents")
    if [ -n "$other" ] && [ "$other" != "$screen" ]; then
      fail "the key $key shows $screen in tests/keys.list but $other in packaging/topics.txt"
      differ=1
    fi
  done <"$work/keys.list"
  [ "$differ" -eq 0 ] && pass "each key's screen alike in tests/keys.list and packaging/topics.txt"
  # Every screen the documents name has its expected screen, written down
  # by hand, and every expected screen is one of them.
  cut -d' ' -f2 "$work/documents" | LC_ALL=C sort -u >"$work/screens"
  (cd "$here/expected" && ls -- *.txt) | sed 's/\.txt$//' >"$work/expected"
  both_ways screen packaging/topics.txt "$work/screens" tests/expected/ "$work/expected"
  # Every screen of screens/help_screens.h is one that a key shows: a
  # screen that none selects compiles, and the program never shows it.
  sed -n 's/^inline constexpr std::string_view \([A-Za-z0-9_]*\)\[\] = {.*/\1/p' \
    "$top/screens/help_screens.h" >"$work/screens.defined"
  [ -s "$work/screens.defined" ] && pass "screens/help_screens.h defines screens" ||
    fail "screens/help_screens.h defines no screen that this test can read"
  sed -n 's/^ *{"[^"]*", \([A-Za-z0-9_]*\)},$/\1/p' "$top/app/topic_table.h" >"$work/screens.selected"
  local unselected=0
  while IFS= read -r screen; do
    fail "the screen $screen of screens/help_screens.h is selected by no key: add its keys to app/topic_table.h"
    unselected=1
  done < <(LC_ALL=C comm -23 <(LC_ALL=C sort -u "$work/screens.defined") <(LC_ALL=C sort -u "$work/screens.selected"))
  [ "$unselected" -eq 0 ] && pass "each screen of screens/help_screens.h selected by a key of app/topic_table.h"
  # Every key is one word of a blank-free argument (the rows split at
  # blanks), the empty key aside.
  grep -n '[[:cntrl:] |]' "$work/program" >"$work/unsplittable"
  expect_empty "keys holding a blank, a bar or a control character" "$work/unsplittable"
}

# expect_empty WHAT FILE: FILE holds nothing; what it holds is shown.
expect_empty() {
  if [ -s "$2" ]; then
    fail "$1: $(paste -sd' ' "$2")"
  else
    pass "no $1"
  fi
}

test_fun() {
  program --fun-words >"$work/program"
  [ -s "$work/program" ] && pass "the program lists its fun words" ||
    fail "the program lists no fun word"
  rows "$here/fun_words.list" | cut -d'|' -f1 >"$work/fun_words.list"
  both_ways "fun word" "the program's table (screens/fun_word_table.h)" "$work/program" \
    tests/fun_words.list "$work/fun_words.list"
  program | LC_ALL=C sort -u >"$work/keys"
  LC_ALL=C comm -12 "$work/keys" <(LC_ALL=C sort -u "$work/program") >"$work/both"
  expect_empty "fun words that are keys too" "$work/both"
}

# README.md's Usage table: the rows that packaging/topics.txt gives, as
# `cmake -P packaging/topics.cmake` writes them there, and no other; its
# list of commands, the one that tests/expected/lst.txt has.
test_readme() {
  local readme=$top/README.md
  cmake -DFORMAT=readme -DOUT="$work/want" -P "$top/packaging/topics.cmake" ||
    fail "packaging/topics.cmake could not give the rows"
  awk '/^## Usage$/ { usage = 1; next }
       usage && /^## / { exit }
       usage && /^\|---/ { table = 1; next }
       table && /^\|/ { print; next }
       table { exit }' "$readme" >"$work/got"
  [ -s "$work/got" ] && pass "README.md has a table under ## Usage" ||
    fail "README.md has no table under ## Usage"
  if both_ways row "README.md's Usage table" "$work/got" packaging/topics.txt "$work/want"; then
    cmp -s "$work/want" "$work/got" && pass "README.md's Usage table, as packaging/topics.txt gives it" ||
      fail "README.md's Usage table has the rows of packaging/topics.txt in another order"
  else
    echo "(cmake -P packaging/topics.cmake writes the rows anew)"
  fi
  # The screen of `qhint lst` that README.md shows: a text block that
  # starts with the banner and goes on as tests/expected/lst.txt, byte for
  # byte, the blanks at the ends of its lines too.
  cp "$here/expected/lst.txt" "$work/lst"
  awk -v first="$(sed -n 3p "$work/lst")" '
    /^```text$/ { block = 1; text = ""; has = 0; next }
    block && /^```$/ { block = 0; if (has && !done) { printf "%s", text; done = 1 }; next }
    block { text = text $0 "\n"; if ($0 == first) has = 1 }' "$readme" >"$work/shown"
  if [ ! -s "$work/shown" ]; then
    fail "README.md shows no screen of qhint lst"
  elif cmp -s "$work/lst" "$work/shown"; then
    pass "README.md shows qhint lst as tests/expected/lst.txt has it"
  else
    fail "README.md shows qhint lst otherwise than tests/expected/lst.txt"
    diff "$work/lst" "$work/shown" | head -20
  fi
}

run_group "$group"
