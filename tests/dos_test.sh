#!/usr/bin/env bash
# Runs qhint.com at a DOS prompt under DOSBox, one DOSBox session for a
# group of cases, and checks what it wrote byte for byte, CR LF line ends
# and all.
#
#   dos_test.sh QHINT_COM QTEST_COM GROUP
#   dos_test.sh --groups dos
#
# GROUP is one of the groups below; --groups lists them (tests/test_lib.sh).
# QTEST_COM is the test helper that can see the screen, make writes fail
# and check the DOS run-time from inside a .COM (qtest-dos.cc).
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
keys     dos  dosbox
fun      dos  dosbox
tails    dos  dosbox
screen   dos  dosbox
failure  dos  dosbox
runtime  dos  dosbox
'
answer_groups "$@"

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

# The expected output of the last case, in CR LF: a screen from the
# expected files, or the closing screen for a topic as shown, after the
# lines given.
want_screen() { sed 's/$/\r/' "$expected/$1.txt" >"$work/want/$case"; }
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
    else
      pass
    fi
  done
  if [ -s "$drive/LEVELS.TXT" ]; then
    fail "ERRORLEVEL other than 0 after: $(tr -d '\r' <"$drive/LEVELS.TXT" | paste -sd' ')"
  else
    pass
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
  run_dosbox
  check_cases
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
    local saved=$drive/${topic^^}.SCR
    if [ ! -f "$saved" ]; then
      fail "$topic: QTEST saved no screen"
      continue
    fi
    if [ "$topic" = mizo ]; then
      cp "$expected/mizo.txt" "$work/lines"
    else
      closing_screen whale "KILL THE WHALES!!!!" >"$work/lines"
    fi
    local rows
    rows=$(wc -l <"$work/lines")
    # The 25 rows, each padded with blanks to 80 columns.
    { awk '{ printf "%-80s\r\n", $0 }' "$work/lines"
      for ((i = rows; i < 25; i++)); do printf '%80s\r\n' ''; done; } \
      >"$work/rows"
    if cmp -s "$work/rows" <(head -25 "$saved"); then pass; else
      fail "$topic: the screen's text (expected, then shown)"
      diff <(cat -A "$work/rows") <(head -25 "$saved" | cat -A) | head -10
    fi
    local cursor
    cursor=$(sed -n '26s/\r$//p' "$saved")
    [ "$cursor" = "cursor $rows 0" ] && pass ||
      fail "$topic: $cursor, not cursor $rows 0"
    # Every cell in the painted colours, yellow on blue.
    local other
    other=$(tail -n +27 "$saved" | tr -d '\r' | sed 's/1E//g' | tr -d '\n')
    [ -z "$other" ] && pass || fail "$topic: cells in other colours: $other"
  done
}

# Every write fails (standard output is a file opened read-only): the run
# stops at the first one, says why on the error stream, and exits with 1.
test_failure() {
  printf 'qtest FAIL nebil\r\n' >>"$batch"
  run_dosbox
  local got
  got=$(cat -A "$drive/FAILSTAT.TXT" 2>&1)
  [ "$got" = 'status 1^M$' ] && pass || fail "exit status: $got"
  got=$(cat -A "$drive/FAILERR.TXT" 2>&1)
  [ "$got" = 'qhint: write error: Access denied^M$' ] && pass ||
    fail "error stream: $got"
  [ -f "$drive/FAILOUT.TXT" ] && [ ! -s "$drive/FAILOUT.TXT" ] && pass ||
    fail "standard output is not empty"
}

# The DOS run-time that every .COM links, seen from inside one: its
# start-up clears the bss even where the memory held other bytes, and its C
# library functions do what the C library's do.
test_runtime() {
  printf 'qtest DIRTY\r\nqtest RUNTIME RUNTIME.TXT\r\n' >>"$batch"
  run_dosbox
  local got
  got=$(tr -d '\r' <"$drive/RUNTIME.TXT" 2>&1)
  [ "$got" = end ] && pass ||
    fail "the run-time: $(printf '%s\n' "$got" | paste -sd,)"
}

run_group "$group"
