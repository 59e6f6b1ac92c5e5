#!/usr/bin/env bash
# Runs qhint.com at a DOS prompt under DOSBox, one DOSBox session for a
# group of cases, and checks what it wrote byte for byte, CR LF line ends
# and all.
#
#   dos_test.sh QHINT_COM QTEST_COM GROUP
#   dos_test.sh --groups dos
#
# GROUP is one of the groups below; --groups lists them (tests/test_lib.sh).
# QTEST_COM is the test helper that can see the screen, set the text mode,
# run qhint with any command tail, make writes fail and check the DOS
# run-time from inside a .COM (qtest-dos.cc).
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
# The limit of qhint.com's size, which the benchmark reads too.
source "$here/../bench/figures.sh"
groups='
keys      dos  dosbox
fun       dos  dosbox
tails     dos  dosbox
screen    dos  dosbox
redirect  dos  dosbox
layouts   dos  dosbox
failure   dos  dosbox
full      dos  dosbox mkfs.fat mcopy mdir
runtime   dos  dosbox
launched  dos  dosbox
writes    dos  dosbox
guide     dos  dosbox
size      dos
'
answer_groups "$@"
usage_unless 3 3 "$@"

qhint_com=$1
qtest_com=$2
group=$3
expected=$here/expected

drive=$work/c
mkdir "$drive"
cp "$qhint_com" "$drive/QHINT.COM"
cp "$qtest_com" "$drive/QTEST.COM"
mkdir "$work/want"

# The batch file that DOSBox runs, its lines ended in CR LF.
batch=$work/c/T.BAT
printf '@echo off\r\n' >"$batch"
cases=0
declare -A tails
# The cases that want the lst screen, of which check_cases says more.
declare -A lst_cases

# dos_case TAIL: runs "qhint" followed by TAIL (written as it stands, so a
# tail starts with its blank) with its output in a file of the case's own,
# and notes an ERRORLEVEL other than 0. Names the file in $case.
dos_case() {
  cases=$((cases + 1))
  case=$(printf 'O%02d.TXT' "$cases")
  tails[$case]=$1
  printf 'qhint%s > %s\r\nif errorlevel 1 echo %s>> LEVELS.TXT\r\n' \
    "$1" "$case" "$case" >>"$batch"
}

# exec_case TAIL: as dos_case, but QTEST runs qhint through DOS's EXEC
# call, which takes a longer tail than DOSBox's shell does.
exec_case() {
  cases=$((cases + 1))
  case=$(printf 'O%02d.TXT' "$cases")
  tails[$case]=$1
  printf '%s' "$1" >"$drive/$(printf 'T%02d.TXT' "$cases")"
  printf 'qtest RUN T%02d.TXT %s E%02d.TXT\r\n' "$cases" "$case" "$cases" \
    >>"$batch"
  printf 'if errorlevel 1 echo %s>> LEVELS.TXT\r\n' "$case" >>"$batch"
}

# The expected output of the last case, in CR LF: a screen from the
# expected files, or the closing screen for a topic as shown, after the
# lines given.
want_screen() {
  sed 's/$/\r/' "$expected/$1.txt" >"$work/want/$case"
  [ "$1" != lst ] || lst_cases[$case]=1
}
want_closing() { closing_screen "$@" | sed 's/$/\r/' >"$work/want/$case"; }

run_dosbox() {
  printf 'exit\r\n' >>"$batch"
  cat >"$work/dosbox.conf" <<'CONF'
[sdl]
output=surface
[dosbox]
memsize=4
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[ipx]
ipx=false
CONF
  # DOSBox keeps a settings file of its own under $HOME.
  if ! HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 60 dosbox -conf "$work/dosbox.conf" -c "mount c $drive" -c "c:" \
      -c "T.BAT" >"$work/dosbox.log" 2>&1; then
    fail "dosbox did not finish"
    cat "$work/dosbox.log"
  fi
}

# Every case's output as expected, and no ERRORLEVEL but 0.
check_cases() {
  local want
  for want in "$work/want"/*; do
    local name
    name=$(basename "$want")
    if ! cmp -s "$want" "$drive/$name"; then
      fail "qhint$(printf '%q' "${tails[$name]}") > $name: output differs (expected, then actual)"
      diff <(cat -A "$want") <(cat -A "$drive/$name" 2>&1) | head -10
      [ -z "${lst_cases[$name]:-}" ] || lst_differences "$drive/$name" "$want"
    else
      pass "qhint$(printf '%q' "${tails[$name]}") > $name"
    fi
  done
  if [ -s "$drive/LEVELS.TXT" ]; then
    fail "ERRORLEVEL other than 0 after: $(tr -d '\r' <"$drive/LEVELS.TXT" | paste -sd' ')"
  else
    pass "ERRORLEVEL 0 after every case"
  fi
}

test_keys() {
  dos_case ""
  want_screen usage
  local key file
  while read -r key file; do
    dos_case " $key"
    want_screen "$file"
  done < <(grep -v '^#' "$here/keys.list")
  run_dosbox
  check_cases
}

test_fun() {
  local word reply
  while IFS='|' read -r word reply; do
    dos_case " $word"
    want_closing "$word" "$reply"
  done < <(grep -v '^#' "$here/fun_words.list")
  run_dosbox
  check_cases
}

# The command tail as DOS hands it over, read by the DOS rule: the first
# run of characters above code 32, quotes and all.
test_tails() {
  dos_case '    mizo   extra words'
  want_screen mizo
  dos_case $' \tnebil\textra'
  want_screen nebil
  dos_case $' mizo\tx'
  want_screen mizo
  dos_case $'  \t   '
  want_screen usage
  dos_case ' "mizo"'
  want_closing '"mizo"'
  dos_case ' "a b"'
  want_closing '"a'
  dos_case ' "FUCK"'
  want_closing '"FUCK"'
  local topic
  for topic in Mizo Lst QHint mizo. miz Whale whales "'lst'" '/??' \
    $'caf\xe9\x80\xff'; do
    dos_case " $topic"
    want_closing "$topic"
  done
  # DOSBox's shell passes at most 126 characters, the blank before the
  # topic among them: the longest topic it can give is echoed whole.
  local long
  long=$(printf 'q%.0s' $(seq 125))
  dos_case " $long"
  want_closing "$long"
  # The most that DOS passes, 127 characters, from a program's EXEC call:
  # all of them are the topic.
  long=$(printf '0123456789%.0s' $(seq 13) | head -c 127)
  exec_case "$long"
  want_closing "$long"
  run_dosbox
  check_cases
}

# The rows that QTEST PAINT fills, in CR LF: a pattern in every cell.
painted_rows() {
  awk -v rows="$1" 'BEGIN {
    pattern = "earlier output "
    for (cell = 0; cell < rows * 80; cell++) {
      printf "%s", substr(pattern, cell % 15 + 1, 1)
      if (cell % 80 == 79) printf "\r\n"
    }
  }'
}

# cleared_rows FILE ROWS: the lines of FILE on a cleared screen of ROWS
# rows, in CR LF: each row padded with blanks to 80 columns.
cleared_rows() {
  awk -v rows="$2" '{ printf "%-80s\r\n", $0 }
    END { for (i = NR; i < rows; i++) printf "%80s\r\n", "" }' "$1"
}

# check_saved WHAT FILE CURSOR COLOURS: the screen that QTEST SAVE wrote to
# FILE shows the rows in $work/rows, has its cursor at CURSOR ("ROW
# COLUMN"), and every cell is in COLOURS (two hexadecimal digits).
check_saved() {
  local what=$1 saved=$2 cursor=$3 colours=$4
  if [ ! -f "$saved" ]; then
    fail "$what: QTEST saved no screen"
    return
  fi
  local rows
  rows=$(wc -l <"$work/rows")
  if cmp -s "$work/rows" <(head -n "$rows" "$saved"); then pass "$what: text"; else
    fail "$what: the screen's text (expected, then shown)"
    diff <(cat -A "$work/rows") <(head -n "$rows" "$saved" | cat -A) | head -10
  fi
  local shown
  shown=$(sed -n "$((rows + 1))s/\r$//p" "$saved")
  [ "$shown" = "cursor $cursor" ] && pass "$what: cursor" ||
    fail "$what: $shown, not cursor $cursor"
  # The rows with a cell in other colours, by number from 0.
  local other
  other=$(tail -n +$((rows + 2)) "$saved" | tr -d '\r' |
    rows_in_other_colours "$colours" "$rows")
  [ -z "$other" ] && pass "$what: colours" ||
    fail "$what: rows with cells not in the colours $colours: $other"
}

# In the console: a screen painted by QTEST is cleared in its colours, the
# lines start on the top row, and the cursor ends at the start of the row
# below the last line.
test_screen() {
  local topic
  for topic in mizo whale; do
    printf 'qtest PAINT\r\nqhint %s\r\nqtest SAVE %s.SCR\r\n' "$topic" \
      "${topic^^}" >>"$batch"
  done
  run_dosbox

  for topic in mizo whale; do
    if [ "$topic" = mizo ]; then
      cp "$expected/mizo.txt" "$work/lines"
    else
      closing_screen whale "KILL THE WHALES!!!!" >"$work/lines"
    fi
    cleared_rows "$work/lines" 25 >"$work/rows"
    check_saved "$topic" "$drive/${topic^^}.SCR" "$(wc -l <"$work/lines") 0" 1E
  done
}

# Redirected to a file or to a device, the lines go there alone: the
# console stays exactly as it was painted, its cursor included.
test_redirect() {
  local targets=(O.TXT NUL) i
  for i in "${!targets[@]}"; do
    printf 'qtest PAINT\r\nqhint mizo > %s\r\nqtest SAVE R%d.SCR\r\n' \
      "${targets[i]}" "$i" >>"$batch"
  done
  run_dosbox
  painted_rows 25 >"$work/rows"
  for i in "${!targets[@]}"; do
    check_saved "qhint mizo > ${targets[i]}" "$drive/R$i.SCR" "12 40" 1E
  done
}

# The clear where the screen is not page 0 of 80x25: every row of 80x50
# is blanked, and a page other than 0 is cleared in its own colours, not
# page 0's, and its own cursor goes to the top left. Each case: its name
# (that of its saved screen), the rows, the colours of the page shown, and
# the QTEST commands that set it up (commas between them).
test_layouts() {
  local layouts='
80X50  50  1E  TEXT 50,PAINT
PAGE1  25  4F  TEXT 25,PAINT,PAGE 1,PAINT 4F
'
  local name rows colours setup command
  while read -r name rows colours setup; do
    [ -n "$name" ] || continue
    while IFS= read -r -d , command; do
      printf 'qtest %s\r\n' "$command" >>"$batch"
    done <<<"$setup,"
    printf 'qhint mizo\r\nqtest SAVE %s.SCR\r\n' "$name" >>"$batch"
  done <<<"$layouts"
  run_dosbox

  local lines
  lines=$(wc -l <"$expected/mizo.txt")
  while read -r name rows colours setup; do
    [ -n "$name" ] || continue
    cleared_rows "$expected/mizo.txt" "$rows" >"$work/rows"
    check_saved "$name" "$drive/$name.SCR" "$lines 0" "$colours"
  done <<<"$layouts"
}

# Every write fails (standard output is a file opened read-only): the run
# stops at the first one, says why on the error stream, and exits with 1.
# So it does when DOS fails the writes with other codes (QTEST ERROR):
# each code that a write can meet is named in DOS's own words, any other
# is given by its number.
test_failure() {
  printf 'qtest FAIL nebil\r\n' >>"$batch"
  local codes='
5      Access denied
6      Invalid handle
19     Write protected
21     Drive not ready
29     Write fault
31     General failure
39     Disk full
2      DOS error 2
80     DOS error 80
65535  DOS error 65535
'
  local code reason got
  while read -r code reason; do
    [ -n "$code" ] || continue
    printf 'qtest ERROR %s E%s.TXT > NUL\r\n' "$code" "$code"
    printf 'if errorlevel 2 echo %s above 1>> ELEVELS.TXT\r\n' "$code"
    printf 'if not errorlevel 1 echo %s 0>> ELEVELS.TXT\r\n' "$code"
  done <<<"$codes" >>"$batch"
  run_dosbox
  while read -r code reason; do
    [ -n "$code" ] || continue
    got=$(cat -A "$drive/E$code.TXT" 2>&1)
    [ "$got" = "qhint: write error: $reason^M\$" ] && pass "error code $code" ||
      fail "error code $code: the error stream is: $got"
  done <<<"$codes"
  got=$(tr -d '\r' <"$drive/ELEVELS.TXT" 2>/dev/null | paste -sd,)
  [ -z "$got" ] && pass "ERRORLEVEL 1 for each error code" ||
    fail "ERRORLEVEL other than 1 for the error codes: $got"
  local got
  got=$(cat -A "$drive/FAILSTAT.TXT" 2>&1)
  [ "$got" = 'status 1^M$' ] && pass "exit status" || fail "exit status: $got"
  got=$(cat -A "$drive/FAILERR.TXT" 2>&1)
  [ "$got" = 'qhint: write error: Access denied^M$' ] && pass "error stream" ||
    fail "error stream: $got"
  [ -f "$drive/FAILOUT.TXT" ] && [ ! -s "$drive/FAILOUT.TXT" ] && pass "standard output empty" ||
    fail "standard output is not empty"
}

# A full disk: a write that DOS completes short stops the run, says so on
# the error stream, and leaves ERRORLEVEL 1. The screen is added to a file
# whose one cluster of 512 bytes has room for all of it but the last byte,
# on a disk with no cluster free: only the last write is cut short, the
# one after which nothing is left to fail.
test_full() {
  local image=$drive/FULL.IMG
  if ! mkfs.fat -s 1 -C "$image" 360 >/dev/null; then
    fail "mkfs.fat made no disk image"
    return
  fi
  local screen
  screen=$(sed 's/$/\r/' "$expected/nebil.txt" | wc -c)
  head -c $((512 - screen + 1)) /dev/zero | tr '\0' x >"$work/log"
  mcopy -i "$image" "$work/log" ::LOG.TXT
  local free
  free=$(mdir -i "$image" ::/ | sed -n 's/ bytes free$//p' | tr -d ' ')
  head -c "$free" /dev/zero >"$work/filler"
  mcopy -i "$image" "$work/filler" ::FILLER
  free=$(mdir -i "$image" ::/ | sed -n 's/ bytes free$//p' | tr -d ' ')
  if [ "$free" != 0 ]; then
    fail "the disk image still has $free bytes free"
    return
  fi

  printf ' nebil' >"$drive/FULL.TAI"
  printf '%s\r\n' 'imgmount a C:\FULL.IMG -t floppy > NUL' \
    'qtest RUN FULL.TAI A:\LOG.TXT FULL.ERR' \
    'if errorlevel 1 echo at least one>> FULL.LVL' \
    'if errorlevel 2 echo at least two>> FULL.LVL' >>"$batch"
  run_dosbox
  local got
  got=$(cat -A "$drive/FULL.ERR" 2>&1)
  [ "$got" = 'qhint: write error: Disk full^M$' ] && pass "error stream" ||
    fail "error stream: $got"
  got=$(tr -d '\r' <"$drive/FULL.LVL" 2>&1 | paste -sd,)
  [ "$got" = 'at least one' ] && pass "ERRORLEVEL 1" || fail "ERRORLEVEL: $got, not 1"
}

# The DOS run-time that every .COM links, seen from inside one: its
# start-up clears the bss even where the memory held other bytes, and its C
# library functions do what the C library's do.
test_runtime() {
  printf 'qtest DIRTY\r\nqtest RUNTIME RUNTIME.TXT\r\n' >>"$batch"
  run_dosbox
  local got
  got=$(tr -d '\r' <"$drive/RUNTIME.TXT" 2>&1)
  [ "$got" = end ] && pass "the run-time" ||
    fail "the run-time: $(printf '%s\n' "$got" | paste -sd,)"
}

# Started by a launcher that leaves the top half of ESP other than zero
# and the direction flag set, neither of which DOS promises to clear, qhint
# still clears the console and writes its screen, or its lines to a file.
test_launched() {
  printf '%s\r\n' 'qtest PAINT' 'qtest LAUNCH mizo' 'qtest SAVE LAUNCH.SCR' \
    'if errorlevel 1 echo screen>> LEVELS.TXT' \
    'qtest LAUNCH nebil > LAUNCH.TXT' \
    'if errorlevel 1 echo file>> LEVELS.TXT' >>"$batch"
  run_dosbox
  cleared_rows "$expected/mizo.txt" 25 >"$work/rows"
  check_saved "launched, mizo" "$drive/LAUNCH.SCR" "$(wc -l <"$expected/mizo.txt") 0" 1E
  cmp -s <(sed 's/$/\r/' "$expected/nebil.txt") "$drive/LAUNCH.TXT" &&
    pass "launched, nebil > LAUNCH.TXT" ||
    fail "launched, nebil > LAUNCH.TXT: $(cat -A "$drive/LAUNCH.TXT" 2>&1 | head -5)"
  local got
  got=$(tr -d '\r' <"$drive/LEVELS.TXT" 2>/dev/null | paste -sd,)
  [ -z "$got" ] && pass "launched: ERRORLEVEL 0" || fail "launched: ERRORLEVEL other than 0: $got"
}

# Each screen goes out in one DOS write: QTEST COUNT counts the writes
# (INT 21h AH=40h) to standard output while qhint runs, to the console,
# cleared first, and to a file. The cases: their name (that of the count's
# file) and the command tail, its blank first.
test_writes() {
  local cases=$'USAGE\t\nWHALE\t whale\nFILE\t nebil > FILE.TXT' key file seen=' '
  while read -r key file; do
    # One key a screen.
    [[ $seen = *" $file "* ]] && continue
    seen+="$file "
    cases+=$'\n'"${file^^}"$'\t '"$key"
  done < <(grep -v '^#' "$here/keys.list")
  local name tail
  while IFS=$'\t' read -r name tail; do
    printf 'qtest COUNT %s.CNT%s\r\n' "$name" "$tail"
    printf 'if errorlevel 1 echo %s>> LEVELS.TXT\r\n' "$name"
  done <<<"$cases" >>"$batch"
  run_dosbox
  local got
  while IFS=$'\t' read -r name tail; do
    got=$(tr -d '\r' <"$drive/$name.CNT" 2>&1)
    [ "$got" = 'writes 1' ] && pass "qhint$tail: one DOS write" ||
      fail "qhint$tail: $got, not writes 1"
  done <<<"$cases"
  got=$(tr -d '\r' <"$drive/LEVELS.TXT" 2>/dev/null | paste -sd,)
  [ -z "$got" ] && pass "writes: ERRORLEVEL 0" || fail "writes: ERRORLEVEL other than 0: $got"
}

# The DOS guide's commands, run as it gives them (packaging/README.TXT of
# this build): the program copied from BIN, where the zip holds it, into a
# directory named in the PATH; each example; the batch file that tests
# ERRORLEVEL, with A: a folder here; then the program deleted there, which
# removes Qhint. FDINST is FreeDOS's and not DOSBox's: what its commands
# name is checked against the zip by packaging.dos-zip.
test_guide() {
  local guide
  guide=$(dirname "$qhint_com")/packaging/README.TXT
  tr -d '\r' <"$guide" >"$work/guide"
  rm "$drive/QHINT.COM"
  mkdir "$drive/BIN" "$drive/TOOLS" "$work/a"
  cp "$qhint_com" "$drive/BIN/QHINT.COM"
  local copied
  copied=$(sed -n 's/.*copy \([^ ]*\) into a directory named in the PATH.*/\1/p' "$work/guide")
  [ -n "$copied" ] || fail "the guide says not how to install Qhint on any DOS"
  printf 'copy %s C:\\TOOLS\r\nset PATH=C:\\TOOLS;Z:\\\r\nmount a %s\r\n' \
    "$copied" "$work/a" >>"$batch"
  # The examples, each without what the guide says of it; one that writes
  # on the screen is run into a file of its own.
  local -a examples=() commands=() wants=() files=()
  mapfile -t examples < <(guide_examples "$work/guide")
  mapfile -t -O "${#examples[@]}" examples < <(awk '/a batch file can test:$/ { inside = 1; next }
    inside && /^      [^ ]/ { sub(/^      /, ""); print; seen = 1; next }
    inside && seen && !/^$/ { exit }' "$work/guide")
  [ "${#examples[@]}" -gt 1 ] || fail "the DOS guide shows no examples"
  # And those its prose gives: a quoted topic, and the two keys that need
  # no quotes at the DOS prompt.
  local prose
  prose=$(tr -s ' \n' '  ' <"$work/guide")
  [[ $prose =~ Quotes\ are\ part\ of\ the\ topic\.\ (QHINT\ \"[^\"]*\")\ shows\ the\ closing\ screen ]] &&
    examples+=("${BASH_REMATCH[1]}") || fail "the DOS guide's quoted topic is not where this test reads it"
  [[ $prose == *"/? and ? need no quotes here"* ]] && examples+=("QHINT /?" "QHINT ?") ||
    fail "the DOS guide says not that /? and ? need no quotes"
  local command topic file n=0
  for command in "${examples[@]}"; do
    if [[ $command =~ ^QHINT\ (\"[^\"]*\")$ ]]; then
      file=E$n.TXT
      printf '%s > %s\r\n' "$command" "$file" >>"$batch"
      closing_screen "${BASH_REMATCH[1]}" | sed 's/$/\r/' >"$work/closing.$n"
      commands+=("$command") wants+=("closing.$n") files+=("$file")
      n=$((n + 1))
      continue
    elif [[ $command =~ ^QHINT\ ([^ ]+)$ ]]; then
      topic=${BASH_REMATCH[1]} file=E$n.TXT
      printf '%s > %s\r\n' "$command" "$file" >>"$batch"
    elif [[ $command =~ ^QHINT\ ([^ ]+)\ \>\ ([^ ]+)$ ]]; then
      topic=${BASH_REMATCH[1]} file=${BASH_REMATCH[2]}
      printf '%s\r\n' "$command" >>"$batch"
    elif [[ $command == "IF ERRORLEVEL 1 ECHO "* ]]; then
      # Written where a test can read it; nothing, after a list written.
      printf '%s> ECHOED.TXT\r\n' "$command" >>"$batch"
      commands+=("$command") wants+=("") files+=(ECHOED.TXT)
      continue
    else
      fail "an example of the DOS guide that this test cannot run: $command"
      continue
    fi
    commands+=("$command") wants+=("$(key_screen "$topic")")
    files+=("$file")
    n=$((n + 1))
  done
  printf 'del C:\\TOOLS\\QHINT.COM\r\nqhint lst > GONE.TXT\r\n' >>"$batch"
  run_dosbox
  [ -f "$drive/TOOLS/QHINT.COM" ] || [ -f "$drive/GONE.TXT" ] || fail "the batch did not run to its end"
  local i path
  for i in "${!commands[@]}"; do
    path=${files[i]}
    case $path in
      A:\\*) path=$work/a/${path#A:\\} ;;
      *) path=$drive/$path ;;
    esac
    if [ -z "${wants[i]}" ]; then
      if [[ ${commands[i]} == IF* ]]; then
        [ ! -s "$path" ] && pass "the example ${commands[i]}: nothing to say" ||
          fail "the example ${commands[i]}: $(tr -d '\r' <"$path")"
      else
        fail "the example ${commands[i]}: no key"
      fi
    elif [[ ${wants[i]} == closing.* ]]; then
      cmp -s "$path" "$work/${wants[i]}" && pass "the example ${commands[i]}: the closing screen" ||
        fail "the example ${commands[i]}: not the closing screen"
    elif cmp -s "$path" <(sed 's/$/\r/' "$expected/${wants[i]}.txt"); then
      pass "the example ${commands[i]}"
    else
      fail "the example ${commands[i]}: not the ${wants[i]} screen"
      cat -A "$path" 2>&1 | head -5
      [ "${wants[i]}" != lst ] || lst_differences "$path" "$expected/lst.txt"
    fi
  done
  # Deleted from the PATH's directory, it runs no more.
  [ ! -e "$drive/TOOLS/QHINT.COM" ] && ! grep -q -F "Quandrel Help" "$drive/GONE.TXT" 2>/dev/null &&
    pass "qhint deleted from the PATH's directory, as the guide removes it" ||
    fail "qhint still runs after it was deleted as the guide says"
}

# qhint.com within the limit that the documents give it, which the
# benchmark's goal is too (bench/figures.sh): a topic's screen, or code,
# that takes it past fails here, and the figures say by how much.
test_size() {
  local size
  size=$(stat -c %s "$qhint_com")
  if [ "$size" -le "$qhint_com_limit" ]; then
    pass "qhint.com within its limit: $(dos_room "$size")"
  else
    fail "qhint.com past its limit: $(dos_room "$size")"
  fi
}

run_group "$group"
