#!/usr/bin/env bash
# Runs the built qhint as a process and compares every byte it writes with
# the screens it must write.
#
#   e2e_test.sh QHINT GROUP
#   e2e_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). QHINT_RUNNER is the command line that runs a
# program of another machine (qemu, or wine), words split at blanks;
# QHINT_SYSTEM=windows expects what a Windows program does, CR LF line
# ends among it; QHINT_QTEST names the helper that the console group
# needs (qtest-win32.cc).
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
# The Windows program is not tested where the checks are of what only a
# POSIX program does: file-size limits and signals, the bytes of an
# argument, a pipe, a terminal's escape sequences.
groups='
keys              posix,win32
fun               posix,win32
unknown           posix,win32
full              posix,win32
failures          posix        prlimit
echo              posix
redirect          posix
terminal          posix        script
tmux              posix,win32  tmux
file_at_terminal  posix        script
short_write       posix,win32  prlimit
one_write         posix        strace script
facts             posix        script
console           win32        tmux
'
answer_groups "$@"
usage_unless 2 2 "$@"

# The command that runs the program: under the runner, where there is one.
read -r -a runner <<<"${QHINT_RUNNER:-}"
qhint=("${runner[@]}" "$1")
group=$2
expected=$here/expected

# Runs qhint with the given arguments: standard output to $work/out,
# standard error to $work/err, the exit status in $status.
run() {
  "${qhint[@]}" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

windows() { [ "${QHINT_SYSTEM:-}" = windows ]; }

# The expected lines as the program writes them: with CR LF on Windows,
# unless the caller has set crlf=no (a terminal pane shows rows, not
# line ends).
as_written() {
  if windows && [ "${crlf:-yes}" = yes ]; then
    sed 's/$/\r/' "$work/want" >"$work/want.crlf"
    mv "$work/want.crlf" "$work/want"
  fi
}

# What the output must be: from a file of expected lines. The screen's
# name is kept for check, which says more of the lst screen.
want_file() {
  cp "$expected/$1.txt" "$work/want"
  wanted=$1
}

# The closing screen for a topic as it is shown, after the lines given.
want_closing() {
  closing_screen "$@" >"$work/want"
  wanted=closing
}

# A normal run: exit status 0, nothing on standard error, and exactly the
# expected bytes on standard output.
check() {
  local what=$1
  as_written
  if [ "$status" -ne 0 ]; then
    fail "$what: exit status $status"
  elif [ -s "$work/err" ]; then
    fail "$what: wrote to standard error: $(cat "$work/err")"
  elif ! cmp -s "$work/want" "$work/out"; then
    fail "$what: output differs (expected, then actual, made visible)"
    diff <(cat -A "$work/want") <(cat -A "$work/out") | head -20
    [ "${wanted:-}" != lst ] || lst_differences "$work/out" "$work/want"
  else
    pass "$what"
  fi
}

# A run that a failed write stopped: exit status 1, the message alone on
# standard error.
check_write_error() {
  local what=$1 reason=$2 end='$'
  windows && end='^M$'
  if [ "$status" -ne 1 ]; then
    fail "$what: exit status $status, not 1"
  elif [[ "$(cat -A "$work/err")" != "qhint: write error: $reason$end" ]]; then
    fail "$what: standard error is: $(cat -A "$work/err")"
  else
    pass "$what"
  fi
}

test_keys() {
  run
  want_file usage
  check "no argument"
  run ""
  # Windows hands the command line over whole, and by the DOS rule the two
  # quote characters that the runner puts there are the topic.
  if windows; then want_closing '""'; fi
  check "an empty argument"

  local key file
  while read -r key file; do
    run "$key"
    want_file "$file"
    check "$key"
  done < <(grep -v '^#' "$here/keys.list")

  run mizo extra words
  want_file mizo
  check "mizo extra words"
}

test_fun() {
  local word reply
  while IFS='|' read -r word reply; do
    run "$word"
    want_closing "$word" "$reply"
    check "$word"
  done < <(grep -v '^#' "$here/fun_words.list")
}

# Topics that come close to a key or a fun word and match nothing; each is
# echoed exactly as given.
test_unknown() {
  local topic
  for topic in Mizo Lst Ormi QHint Qhint Help mizo. miz FUCK '"FUCK"' Fuck \
    Whale whales '"mizo"' "'lst'" '/??' ' mizo' 'mizo ' 'a b' 'a  b  ' \
    $'caf\xe9 \x80\xff' "$(printf '%0300d' 7)"; do
    windows_mangles "$topic" && continue
    run "$topic"
    want_closing "$topic"
    check "topic [$topic]"
  done
}

# Control characters in a topic are shown, never sent to the terminal.
test_echo() {
  local topic shown
  while IFS='|' read -r topic shown; do
    # shellcheck disable=SC2059 # the table writes bytes as printf escapes
    run "$(printf "$topic")"
    want_closing "$shown"
    check "topic $topic"
  done <<'TOPICS'
\033[2J\033[H|^[[2J^[[H
\033]0;owned\007x|^[]0;owned^Gx
one\ntwo|one^Jtwo
a\tb\rc|a^Ib^Mc
\001\037\177|^A^_^?
TOPICS
}

test_redirect() {
  # Through a pipe: the lines alone, no escape sequence.
  "${qhint[@]}" lst 2>"$work/err" | cat >"$work/out"
  status=${PIPESTATUS[0]}
  want_file lst
  check "lst into a pipe"

  "${qhint[@]}" whale 2>"$work/err" | cat >"$work/out"
  status=${PIPESTATUS[0]}
  want_closing whale "KILL THE WHALES!!!!"
  check "whale into a pipe"
}

test_full() {
  "${qhint[@]}" nebil >/dev/full 2>"$work/err"
  status=$?
  # Windows words the reason its own way: wine's text for a full device.
  if windows; then
    check_write_error "/dev/full" "Disk full"
  else
    check_write_error "/dev/full" "No space left on device"
  fi
}

# limited XFSZ LIMIT COMMAND...: runs COMMAND under a file-size limit of
# LIMIT bytes, with SIGXFSZ as a user's shell leaves it (XFSZ=default: a
# write past the limit would kill a program that did not ignore it) or
# already ignored (XFSZ=ignored).
limited() {
  local xfsz=$1 limit=$2
  shift 2
  if [ "$xfsz" = ignored ]; then
    (trap '' XFSZ; exec prlimit --fsize="$limit" "$@")
  else
    env --default-signal=XFSZ prlimit --fsize="$limit" "$@"
  fi
}

# check_prefix SIZE: what qhint wrote before a limit stopped it is the
# expected screen's first SIZE bytes, no more and no fewer.
check_prefix() {
  if [ "$(wc -c <"$work/out")" -ne "$1" ] ||
    ! cmp -s -n "$1" "$work/want" "$work/out"; then
    fail "limit $1: the file is not the screen's first $1 bytes"
  else
    pass "limit $1: the screen's first $1 bytes"
  fi
}

test_failures() {
  # A file-size limit met part way: what was written is a prefix of the
  # screen, then the run stops with the message, whether or not the shell
  # ignored SIGXFSZ.
  local limit topic xfsz
  while read -r limit topic xfsz; do
    [ "$topic" = long ] && topic=$(printf '%05000d' 0)
    limited "$xfsz" "$limit" "${qhint[@]}" "$topic" >"$work/out" 2>"$work/err"
    status=$?
    check_write_error "file-size limit $limit, topic ${topic:0:20}, SIGXFSZ $xfsz" \
      "File too large"
    if [ "$topic" = nebil ]; then want_file nebil; else want_closing "$topic"; fi
    check_prefix "$limit"
  done <<'LIMITS'
300  nebil default
4500 long  default
300  nebil ignored
4500 long  ignored
LIMITS

  # A pipe whose reader is gone, made so without a race: the read end of a
  # fifo is closed before qhint starts.
  mkfifo "$work/fifo"
  # shellcheck disable=SC2094 # the fifo is opened twice on purpose
  exec 4<>"$work/fifo" 5>"$work/fifo" 4<&-
  "${qhint[@]}" nebil >&5 2>"$work/err"
  status=$?
  if [ "$status" -ne $((128 + 13)) ] || [ -s "$work/err" ]; then
    fail "closed pipe: status $status, $(cat "$work/err")"
  else
    pass "closed pipe"
  fi
  # With SIGPIPE ignored the write fails with EPIPE instead.
  (trap '' PIPE; exec "${qhint[@]}" nebil) >&5 2>"$work/err"
  status=$?
  check_write_error "closed pipe, SIGPIPE ignored" "Broken pipe"
  exec 5>&-
}

# A file-size limit one byte short of the whole screen: the last write is
# cut short, not refused, so qhint must write the rest, and that write
# meets the limit. SIGXFSZ is left as a user's shell leaves it; wine, not
# the Windows program, would meet the signal, so there it is ignored.
test_short_write() {
  want_file nebil
  as_written
  local limit xfsz=default
  windows && xfsz=ignored
  limit=$(($(wc -c <"$work/want") - 1))
  limited "$xfsz" "$limit" "${qhint[@]}" nebil >"$work/out" 2>"$work/err"
  status=$?
  # Wine reports a file grown past the limit as a general failure.
  if windows; then
    check_write_error "limit $limit" "General failure"
  else
    check_write_error "limit $limit" "File too large"
  fi
  check_prefix "$limit"
}

# writes_to_stdout LOG: how many writes the trace LOG of strace -f shows to
# standard output (under qemu, those that the emulator makes for the
# program).
writes_to_stdout() {
  grep -cE '^([0-9]+ +)?(write|writev|pwrite64|pwritev2?)\(1,' "$1"
}

# check_writes WHAT COUNT: the trace in $work/trace shows COUNT writes.
check_writes() {
  local got
  got=$(writes_to_stdout "$work/trace")
  if [ "$got" = "$2" ]; then pass "$1: $2 writes"; else fail "$1: $got writes, not $2"; fi
}

# A screen goes out in one write, the clear with it on a terminal: one trip
# through the terminal driver or the file system. Only an echo longer than
# the line writer's buffer takes one more.
test_one_write() {
  local topic writes
  # A sanitized build's leak check cannot run under ptrace.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  while read -r topic writes; do
    [ "$topic" = none ] && topic=
    [ "$topic" = long ] && topic=$(printf '%05000d' 0)
    strace -f -qq -o "$work/trace" -e trace=write,writev,pwrite64,pwritev,pwritev2 \
      "${qhint[@]}" "$topic" >"$work/out" 2>"$work/err"
    status=$?
    case $topic in
      "") want_file usage ;;
      nebil) want_file nebil ;;
      *) want_closing "$topic" ;;
    esac
    check "[${topic:0:20}] to a file, traced"
    check_writes "[${topic:0:20}] to a file" "$writes"
  done <<'TOPICS'
none  1
nebil 1
Mizo  1
long  2
TOPICS
  script -qec "$(printf '%q ' strace -f -qq -o "$work/trace" -e trace=write,writev \
    "${qhint[@]}" whale)" /dev/null </dev/null >"$work/out" 2>&1
  check_writes "whale to a terminal, the clear among them" 1
}

# What the documents say the program does, as packaging/facts.txt writes
# it once for them all (tests/readme.sh holds the documents to it), held
# to what the program does.
test_facts() {
  local -A fact
  local name value
  while IFS='|' read -r name value; do
    [[ $name == *.* ]] || fact[$name]=$value
  done < <(grep -v -e '^#' -e '^$' "$here/../packaging/facts.txt")

  # Every run whose screen is written ends with exit-ok, a key's or not.
  local topic
  for topic in lst zzz; do
    run "$topic"
    [ "$status" = "${fact[exit-ok]}" ] && pass "exit-ok: qhint $topic exits ${fact[exit-ok]}" ||
      fail "exit-ok: qhint $topic exits $status, not ${fact[exit-ok]}"
  done
  "${qhint[@]}" lst >/dev/full 2>"$work/err"
  status=$?
  [ "$status" = "${fact[exit-write]}" ] && pass "exit-write: a failed write exits ${fact[exit-write]}" ||
    fail "exit-write: a failed write exits $status, not ${fact[exit-write]}"

  # topic-argument: the argument in that place is the topic, whatever
  # the others are; a key in every other place changes nothing.
  local ordinals=(first second third fourth) place=-1 i
  for i in "${!ordinals[@]}"; do
    [ "${ordinals[$i]}" = "${fact[topic-argument]}" ] && place=$i
  done
  local keys=() others=()
  for ((i = 0; i <= place + 1; i++)); do
    if [ "$i" -eq "$place" ]; then keys+=(mizo) others+=(zzz); else keys+=(zzz) others+=(mizo); fi
  done
  run "${keys[@]}"
  want_file mizo
  check "topic-argument: qhint ${keys[*]} shows mizo's screen"
  run "${others[@]}"
  want_closing zzz
  check "topic-argument: qhint ${others[*]} shows the closing screen"

  # The near-misses are no keys: each gets the closing screen.
  for name in near-miss-case near-miss-more not-a-key; do
    run "${fact[$name]}"
    want_closing "${fact[$name]}"
    check "$name: qhint ${fact[$name]} shows the closing screen"
  done

  # The caret rule: bytes 1 to caret-last (no argument holds byte 0) as ^
  # and the character caret-shift codes above, caret-del as ^?; the
  # bytes beside them, a blank among them, as they are.
  local shown=a octal
  topic=a
  for ((i = 1; i <= fact[caret-last]; i++)); do
    printf -v octal '%03o' "$i"
    printf -v value %b "\\0$octal"
    topic+=$value
    printf -v octal '%03o' $((i + fact[caret-shift]))
    printf -v value %b "\\0$octal"
    shown+=^$value
  done
  printf -v octal '%03o' "${fact[caret-del]}"
  printf -v value %b "\\0$octal"
  topic+="$value b"
  shown+='^? b'
  run "$topic"
  want_closing "$shown"
  check "caret-last, caret-shift, caret-del: the closing screen shows $shown"

  # The clear, before the screen on a terminal, whose driver shows each
  # line feed as CR LF.
  local clear=""
  for value in ${fact[clear]}; do
    if [ "$value" = ESC ]; then clear+=$'\033'; else clear+=$value; fi
  done
  script -qec "$(printf '%q ' "${qhint[@]}" lst)" /dev/null </dev/null >"$work/out" 2>"$work/err"
  status=$?
  { printf '%s' "$clear"; cat "$expected/lst.txt"; } | sed 's/$/\r/' >"$work/want"
  check "clear: the terminal gets ${fact[clear]}, then the screen"
}

# On a terminal the console is cleared first: cursor home, erase screen.
# script(1) gives qhint a pseudo-terminal, whose driver shows each line
# feed as CR LF.
test_terminal() {
  local topic
  for topic in lst whale; do
    script -qec "$(printf '%q ' "${qhint[@]}" "$topic")" /dev/null \
      </dev/null >"$work/out" 2>"$work/err"
    status=$?
    { printf '\033[H\033[2J'
      if [ "$topic" = lst ]; then cat "$expected/lst.txt"
      else want_closing whale "KILL THE WHALES!!!!"; cat "$work/want"; fi
    } | sed 's/$/\r/' >"$work/want.tty"
    mv "$work/want.tty" "$work/want"
    check "$topic on a terminal"
  done
}

# `qhint lst > file` typed at a terminal: standard input and standard
# error are the terminal, standard output is not. The file gets the lines
# alone, and the terminal shows nothing, not even a clear.
test_file_at_terminal() {
  script -qec "$(printf '%q ' "${qhint[@]}" lst) >$(printf '%q' "$work/out")" \
    /dev/null </dev/null >"$work/err" 2>&1
  status=$?
  want_file lst
  # What the terminal showed is in $work/err: it must be empty.
  check "lst > file, at a terminal"
}

# shown_rows: the rows of `tmux capture-pane -e -N` as a terminal shows
# them. The escape sequences of the cells' attributes are read and dropped,
# and so are the blanks at the end of a row, unless they are in reverse
# video: a blank that was written and a cell that was cleared look alike,
# and tmux reports the cleared ones at the end of a row or not, by version.
# Reverse video carries over from row to row, as tmux 3.3 writes it.
shown_rows() {
  LC_ALL=C awk '
    {
      line = $0; row = ""; kept = 0
      while (line != "") {
        if (match(line, /^\033\[[0-9;:]*[@-~]/)) {
          sequence = substr(line, 3, RLENGTH - 2)
          line = substr(line, RLENGTH + 1)
          if (sequence !~ /m$/) continue
          n = split(substr(sequence, 1, length(sequence) - 1), p, ";")
          if (n == 0) reverse = 0
          for (i = 1; i <= n; i++) {
            if (p[i] == "" || p[i] == 0 || p[i] == 27) reverse = 0
            else if (p[i] == 7) reverse = 1
            else if (p[i] == 38 || p[i] == 48 || p[i] == 58)
              i += p[i + 1] == 5 ? 2 : 4
          }
          continue
        }
        c = substr(line, 1, 1)
        line = substr(line, 2)
        row = row c
        if (c != " " || reverse) kept = length(row)
      }
      print substr(row, 1, kept)
    }'
}

# run_pane SCRIPT CHANNEL SECONDS: runs SCRIPT in a new tmux pane of 80 by
# 25, on the server at $socket, and waits until it signals CHANNEL; fails
# when it has not within SECONDS.
run_pane() {
  # On a loaded machine the server now and then fails to start. The
  # command as words, not one string: tmux runs a string through the
  # user's shell, which a build user (no SHELL, nologin) has not.
  for _ in 1 2 3; do
    tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 \
      bash "$1" 2>"$work/tmux.err" && break
    sleep 1
  done
  timeout "$3" tmux -S "$socket" wait-for "$2"
}

# In a real terminal: a tmux pane of 80 by 25 that earlier output has
# filled. After qhint the pane must show the screen alone from the top row
# down, with the cursor at the start of the row below its last line.
# Qhint starts with the terminal left in reverse video, as an earlier
# program may leave it. The erase blanks every cell without that
# attribute, and every cell that Qhint then writes, a blank too, shows
# reversed: a line that lost a blank at its end shows one cell short.
test_tmux() {
  local socket=$work/tmux.sock
  local topic
  for topic in mizo nebil whale "" Mizo $'\e[2J\e[31mred\e]0;title\a'; do
    windows_mangles "$topic" && continue
    local args=("$topic")
    [ -z "$topic" ] && args=()
    cat >"$work/pane.sh" <<PANE
for i in \$(seq 60); do echo "earlier output, line \$i"; done
printf 'and half a line\e[7m'
$(printf '%q ' "${qhint[@]}" "${args[@]}")
echo \$? >$(printf '%q' "$work/status")
tmux -S $(printf '%q' "$socket") wait-for -S qhint-done
exec sleep 60
PANE
    if ! run_pane "$work/pane.sh" qhint-done 30; then
      fail "tmux [$topic]: the pane did not finish: $(cat "$work/tmux.err")"
      tmux -S "$socket" kill-server 2>/dev/null
      continue
    fi
    tmux -S "$socket" capture-pane -p -e -N | shown_rows >"$work/out"
    local cursor
    cursor=$(tmux -S "$socket" display -p '#{cursor_x},#{cursor_y}')
    tmux -S "$socket" kill-server
    status=$(cat "$work/status")

    case $topic in
      mizo | nebil) want_file "$topic" ;;
      whale) want_closing whale "KILL THE WHALES!!!!" ;;
      "") want_file usage ;;
      Mizo) want_closing Mizo ;;
      *) want_closing '^[[2J^[[31mred^[]0;title^G' ;;
    esac
    local rows
    rows=$(wc -l <"$work/want")
    if [ "$cursor" != "0,$rows" ]; then
      fail "tmux [$topic]: cursor at $cursor, not 0,$rows"
    fi
    # Rows below the screen are empty.
    for ((; rows < 25; rows++)); do echo >>"$work/want"; done
    # Wine's console leaves the blank cells at the end of a row unwritten,
    # in reverse video too: compare rows without them.
    if windows; then
      sed -i 's/ *$//' "$work/want"
    fi
    local crlf=no
    check "tmux [$topic]"
  done
}

# In a Windows console that earlier output has filled, in colours other
# than the current ones, with the cursor mid-screen: qtest (qtest-win32.cc)
# paints it, runs qhint in it and reports its cells, cursor and colours.
# Written to the console, qhint blanks every cell of the buffer in the
# current colours, whatever the buffer's shape: taller than the window,
# thousands of rows as Windows keeps by default, or wider than it is tall.
# It writes the screen from the top row and leaves the cursor below it.
# Written to NUL or a pipe, it leaves the console as it was, the error
# stream (the console) included. Each case: its name, qhint's output, the
# buffer's size, the topic.
test_console() {
  local socket=$work/tmux.sock
  cp "${qhint[-1]}" "$work/qhint.exe"
  cp "${QHINT_QTEST:?names the helper qtest.exe}" "$work/qtest.exe"
  local cases='console  console  80x50    mizo
nul      nul      80x50    lst
pipe     pipe     80x50    lst
tall     console  80x3000  mizo
wide     console  200x25   mizo'
  local name output size topic
  # One pane runs every case: wine gives each qtest a console of its own.
  { printf 'cd %q\n' "$work"
    while read -r name output size topic; do
      # Not nul.txt: to Windows, that is the NUL device.
      printf '%s qtest.exe %s %s report-%s.txt qhint.exe %s\n' \
        "$(printf '%q ' "${runner[@]}")" "$size" "$output" "$name" "$topic"
      printf 'echo $? >status-%s.txt\n' "$name"
    done <<<"$cases"
    printf 'tmux -S %q wait-for -S qtest-done\n' "$socket"
    echo 'exec sleep 60'
  } >"$work/pane.sh"
  if ! run_pane "$work/pane.sh" qtest-done 120; then
    fail "the pane did not finish: $(cat "$work/tmux.err")"
  fi
  tmux -S "$socket" capture-pane -p >"$work/pane"
  tmux -S "$socket" kill-server

  while read -r name output size topic; do
    if [ "$(cat "$work/status-$name.txt" 2>/dev/null)" != 0 ]; then
      fail "$name: qtest failed; the pane shows:"
      cat "$work/pane"
      continue
    fi
    # The buffer as qtest paints it, and its colours.
    local columns=${size%x*} rows=${size#*x} painted
    painted=$(printf 'earlier output %.0s' $(seq $((columns / 15 + 1))))
    painted=${painted:0:columns}
    want_file "$topic"
    local lines
    lines=$(wc -l <"$work/want")
    { printf 'status 0\nsize %s %s\n' "$columns" "$rows"
      if [ "$output" = console ]; then
        echo "cursor 0 $lines"
        awk -v columns="$columns" '{ printf "%-*s\n", columns, $0 }' "$work/want"
        yes "$(printf '%*s' "$columns" '')" | head -n $((rows - lines))
        yes "$(printf '1E%.0s' $(seq "$columns"))" | head -n "$rows"
      else
        echo "cursor $((columns / 2)) $((rows / 2))"
        yes "$painted" | head -n "$rows"
        yes "$(printf '4F%.0s' $(seq "$columns"))" | head -n "$rows"
        if [ "$output" = pipe ]; then
          echo "piped:"
          as_written
          cat "$work/want"
        fi
      fi
    } >"$work/want-$name.txt"
    local report=$work/report-$name.txt
    if cmp -s "$work/want-$name.txt" "$report"; then
      pass "qhint $topic to $output, a buffer of $size"
    else
      fail "qhint $topic to $output, a buffer of $size: the console (expected, then seen)"
      diff <(cat -A "$work/want-$name.txt") <(cat -A "$report") | head -20
    fi
  done <<<"$cases"
}

run_group "$group"
