#!/usr/bin/env bash
# Checks the zips that CPack makes of a finished Windows or DOS build: the
# files in them, as Windows and DOS show them, the user's guide's topics,
# files and examples, the FreeDOS description, and the program in the
# Windows zip run (under QHINT_RUNNER, wine).
#
#   zip_test.sh BUILD_DIR LIST_TOPICS GROUP
#   zip_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). BUILD_DIR, LIST_TOPICS and the variables that
# CTest gives are those of every script of the packages' checks, read by
# tests/packaging_lib.sh, which holds the helpers they share.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
zip      win32  file flock
dos-zip  dos    flock
'
answer_groups "$@"
usage_unless 3 3 "$@"
source "$here/packaging_lib.sh" "$@"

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
