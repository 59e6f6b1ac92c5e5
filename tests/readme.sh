#!/usr/bin/env bash
# Runs the documents' commands as a user pastes them: every line of the
# ```sh blocks of README.md, CONTRIBUTING.md, RELEASING.md and
# tests/README.md, in that order, in one bash at the top of this
# checkout, each line going on from where the one before it left the
# shell. bash's failglob is on, so that a
# ? or * left unquoted stops the line that holds it when no file matches,
# as zsh and fish would.
#
#   tests/readme.sh            checks the text, then runs them (CI's last step)
#   tests/readme.sh --list     prints each line, and who runs it
#   tests/readme.sh --text     checks the documents' text alone
#
# A line that .ci/run holds as it stands, or that CI ran otherwise (in
# its loop over the targets, tests/every_machine.sh for each machine that
# passed, the catalogue in two parts: build/ci-ran.txt), is not run again:
# CI has run it in this checkout already, and what it made is here for
# the lines after it. The
# release files that the install lines take as downloaded are those in
# dist/, copied to the top folder for the run.
#
# What the documents install stays in a mount namespace of the run's own, in
# which /usr and /var are overlays whose changes go to a tmpfs: cmake
# --install, apt install and tar into /usr/local change nothing of the
# machine. HOME is a folder of the run's own too. It needs root, as the
# install lines do.
#
# First, each document's own text: /? and ? shown only quoted, as they
# must be typed; no command in a code block of another kind than sh, text
# (what a command shows, or commands not to be run as they stand) and bat
# (the DOS or Windows prompt); no indented block; every link to a heading
# or a file of them leads somewhere, from the document's own folder; and
# no figure that a tool measures written in by hand (a time, a size in
# bytes, a table of figures), which would go stale the day the program,
# the machine or the tool changes: .ci/run prints its phases' times, the
# dist its files' sizes, bench/startup.sh its table. Then what they
# state of the program, in the words and with the values that
# packaging/facts.txt gives, and every -D setting they name one that the
# build or the script it is given to reads.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/test_lib.sh
[ "$*" = --list ] || [ "$*" = --text ] || usage_unless 0 0 "$@"
documents=(README.md CONTRIBUTING.md RELEASING.md tests/README.md)

# The lines of the sh blocks, each as "FILE LINE_NUMBER TEXT".
commands() {
  awk 'FNR == 1 { inside = 0 }
       /^```sh$/ { inside = 1; next }
       /^```/ { inside = 0; next }
       inside && NF && $1 !~ /^#/ { print FILENAME, FNR, $0 }' "${documents[@]}"
}

# by_ci LINE: .ci/run runs LINE as it stands, or ran it otherwise
# (build/ci-ran.txt, which it and tests/every_machine.sh write).
by_ci() {
  local line
  line=$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$1")
  # Each file read whole by grep itself: in a pipe, a writer that grep -q
  # left behind would die of the closed pipe, which pipefail takes for no
  # match, and the line would be run again.
  grep -q -x -F -- "$line" <(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' .ci/run) ||
    { [ -f build/ci-ran.txt ] && grep -q -x -F -- "$line" build/ci-ran.txt; }
}

# anchors FILE: the anchors of its headings, as links name them: in lower
# case, without the marks, each blank a hyphen.
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' |
    sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# broken_links FILE: each link of FILE to a heading or a file of these
# documents that leads nowhere.
broken_links() {
  local file=$1 target path anchor
  while IFS= read -r target; do
    path=${target%%#*}
    anchor=${target#"$path"}
    anchor=${anchor#\#}
    # A path leads from the document's own folder.
    if [ -n "$path" ]; then path=$(dirname "$file")/$path; else path=$file; fi
    if [ ! -e "$path" ]; then
      echo "$target (no $path)"
    elif [ -n "$anchor" ] && [[ $path == *.md ]] &&
      ! anchors "$path" | grep -q -x -F -- "$anchor"; then
      echo "$target (no such heading in $path)"
    fi
  done < <(grep -o -E '\]\([^)[:space:]]+\)' "$file" | sed 's/^](//; s/)$//' |
    grep -v -E '^[a-z]+:')
}

# Fixed limits and goals, which no tool measures: each the one text that
# the documents may hold of a number beside a unit.
goals=('64 KiB' '8 KB')
# A figure that a tool measures: a number with a unit of time or size, or
# with "instructions"; a row of four numbers or more, as a table of
# figures has; a table cell that is a bare number.
unit='(µs|us|ms|s|sec|seconds?|min|minutes?|hours?|bytes|KB|KiB|MB|MiB|instructions)'
measured="(^|[^[:alnum:]_./-])[0-9][0-9,.]*[ -]?$unit([^[:alnum:]_]|\$)"
measured+="|([0-9][0-9.,-]*[[:space:]]+){3}[0-9][0-9.,-]*"
measured+="|\\|[[:space:]]*[0-9][0-9,.]*[[:space:]]*\\|"

# figures FILE: its lines that hold a figure that a tool measures.
figures() {
  local text goal
  text=$(<"$1")
  for goal in "${goals[@]}"; do text=${text//"$goal"/a goal}; done
  grep -n -E -- "$measured" <<<"$text" || true
}

for document in "${documents[@]}"; do
  bare=$(grep -n -E '`(/\?|\?)`' "$document" || true)
  [ -z "$bare" ] && pass "$document: /? and ? shown quoted" ||
    fail "$document: /? or ? shown unquoted: $bare"
  others=$(grep -n -E '^```[a-z]' "$document" | grep -v -E '^[0-9]+:```(sh|text|bat)$' || true)
  [ -z "$others" ] && pass "$document: code blocks of sh, text and bat alone" ||
    fail "$document: code blocks of another kind: $others"
  # An indented block would be a command that no one runs.
  indented=$(awk '/^```/ { fence = !fence; next }
    !fence && /^    / && prev == "" { print NR": "$0 }
    { prev = $0 }' "$document")
  [ -z "$indented" ] && pass "$document: no indented code block" ||
    fail "$document: indented code blocks: $indented"
  broken=$(broken_links "$document")
  [ -z "$broken" ] && pass "$document: every link leads somewhere" ||
    fail "$document: links that lead nowhere: ${broken//$'\n'/, }"
  figured=$(figures "$document")
  [ -z "$figured" ] && pass "$document: no measured figure kept by hand" ||
    fail "$document: figures that a tool prints, kept by hand (say which tool prints them): $figured"
done

# The facts that the documents state of the program, each written once
# in packaging/facts.txt with the words each document states it in: each
# document holds its words with the facts' values in them; every fact is
# stated somewhere; the counts come from where they are kept. (The group
# facts of tests/e2e_test.sh holds the facts to the program.)
facts_txt=packaging/facts.txt
source tests/machines.sh
declare -A fact used
while IFS='|' read -r name value; do
  [[ $name == *.* ]] || fact[$name]=$value
done < <(grep -v -e '^#' -e '^$' "$facts_txt")
number_words=(none one two three four five six seven eight nine ten eleven twelve
  thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty)
fact[machines]=${number_words[$(machine_rows | wc -l)]}
fact[release-files]=$(release_files VERSION | wc -l)
fact[manifests]=$(release_url_files | grep -c -e '^winget/' -e '^scoop/')
used[machines]=1 used[release-files]=1 used[manifests]=1
# flat FILE: its text on one line, each run of blanks and line ends one
# blank.
flat() { tr -s ' \t\n' '   ' <"$1"; }
while IFS='|' read -r file words; do
  [[ $file == *.* ]] || continue
  if [ ! -f "$file" ]; then
    fail "$facts_txt names a document that is not there: $file"
    continue
  fi
  stated=$words unknown=
  while [[ $stated =~ \{([a-z0-9-]+)\} ]]; do
    name=${BASH_REMATCH[1]}
    if [ -z "${fact[$name]+set}" ]; then
      unknown+=" $name"
      value="?"
    else
      value=${fact[$name]}
      used[$name]=1
    fi
    [[ $file == *.1.in ]] && value=${value//-/\\-}
    stated=${stated//"{$name}"/"$value"}
  done
  if [ -n "$unknown" ]; then
    fail "$facts_txt: $file's words name no fact:$unknown: $words"
  elif [[ "$(flat "$file")" == *"$stated"* ]]; then
    pass "$file says: $stated"
  else
    fail "$file no longer says what $facts_txt gives ($words): $stated"
  fi
done < <(grep -v -e '^#' -e '^$' "$facts_txt")
for name in "${!fact[@]}"; do
  [ -n "${used[$name]:-}" ] || fail "$facts_txt: the fact $name is stated by no document"
done

# The MSIs' scope and folders, as the installer's sources give them.
wxs=packaging/qhint.wxs
case ${fact[msi-scope]} in
  "all users") scope=perMachine ;;
  "a user") scope=perUser ;;
  *) scope="no scope for ${fact[msi-scope]}" ;;
esac
grep -q "InstallScope=\"$scope\"" "$wxs" && pass "msi-scope: $wxs installs for ${fact[msi-scope]}" ||
  fail "msi-scope: $wxs has no InstallScope=\"$scope\" (for ${fact[msi-scope]})"
folder=$(sed -n 's/.*<Directory Id="INSTALLDIR" Name="\([^"]*\)".*/\1/p' "$wxs")
if [ "${fact[msi-folder]}" = "Program Files\\$folder" ] &&
  [ "${fact[msi-folder32]}" = "Program Files (x86)\\$folder" ] &&
  grep -q 'BITS EQUAL 64' packaging/msi.cmake &&
  grep -q 'ProgramFilesFolder=ProgramFiles64Folder' packaging/msi.cmake; then
  pass "msi-folder, msi-folder32: the MSIs' folder $folder in Program Files"
else
  fail "msi-folder, msi-folder32: $wxs installs into $folder, in Program Files (64-bit) or Program Files (x86), not ${fact[msi-folder]} or ${fact[msi-folder32]}"
fi

# Every -D setting that a document names is one that what it is given
# to reads: a setting of a `cmake -P SCRIPT` line, one that SCRIPT names
# outside its comments; any other, a cache variable that the build
# declares (set(NAME ... CACHE ...) or option(NAME ...)), which a cmake
# --preset takes.
cache_variables=$(cat CMakeLists.txt ./*/CMakeLists.txt cmake/*.cmake packaging/*.cmake |
  grep -v '^[[:space:]]*#' | tr '\n' ' ' |
  grep -o -E '(set\([A-Z][A-Z0-9_]* [^()]* CACHE |option\([A-Z][A-Z0-9_]* )' |
  sed -E 's/^(set|option)\(//; s/ .*//' | sort -u)
for document in "${documents[@]}" packaging/qhint.1.in; do
  # Lines continued by a backslash as one, and a -P at a line's end
  # with the script that the next line names.
  while IFS= read -r line; do
    script=
    [[ $line =~ -P[[:space:]]+([^[:space:]\`]+) ]] && script=${BASH_REMATCH[1]}
    while IFS= read -r setting; do
      if [ -n "$script" ]; then
        if [ -f "$script" ] && grep -v '^[[:space:]]*#' "$script" | grep -q -w -F -- "$setting"; then
          pass "$document: -D$setting, which $script reads"
        else
          fail "$document names -D$setting for $script, which does not read it"
        fi
      elif grep -q -x -F -- "$setting" <<<"$cache_variables"; then
        pass "$document: -D$setting, a setting of the build"
      else
        fail "$document names -D$setting, which is no setting of the build (no set(... CACHE) or option())"
      fi
    done < <(grep -o -E '(^|[^[:alnum:]_-])-D[A-Z][A-Z0-9_]*=' <<<"$line" |
      sed 's/.*-D//; s/=$//' | sort -u)
  done < <(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' -e ':b' -e '/-P$/N; s/-P\n[[:space:]]*/-P /; tb' \
    "$document" | grep -E -- '-D[A-Z]')
done

# The test command is CI's own: a by_ci that misses it would run every
# line of the documents again, CI's long ones among them.
test_command=$(sed -n '/^## Testing$/,/^## /{/^```sh$/{n;p;q}}' CONTRIBUTING.md)
by_ci "$test_command" && pass "the test command, which .ci/run runs, is not run again" ||
  fail "the test command of CONTRIBUTING.md would be run again: $test_command"

if [ "${1:-}" = --text ]; then
  finish
  exit
fi

if [ "${1:-}" = --list ]; then
  while read -r file number line; do
    if by_ci "$line"; then echo "ci   $file:$number: $line"; else echo "run  $file:$number: $line"; fi
  done < <(commands)
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "FAIL: the documents' install lines need root"
  exit 1
fi

copied=()
# What the lines leave at the top, such as the unpacked source tarball,
# goes again: the checkout is left as it was.
before=$(ls -A)
cleanup() {
  rm -rf "$work"
  [ "${#copied[@]}" -eq 0 ] || rm -f "${copied[@]}"
  local entry
  while IFS= read -r entry; do
    grep -q -x -F -- "$entry" <<<"$before" || rm -rf -- "$entry"
  done < <(ls -A)
}
trap cleanup EXIT

# The release files, as downloaded.
if ! ls dist/SHA256SUMS >/dev/null 2>&1; then
  echo "FAIL: no release files in dist/: make them first (cmake --workflow --preset dist)"
  exit 1
fi
for file in dist/*; do
  name=$(basename "$file")
  [ -e "$name" ] && { echo "FAIL: $name is in the way"; exit 1; }
  cp "$file" "$name"
  copied+=("$PWD/$name")
done

# The script that a user's pasting amounts to: each line shown, then run;
# the first that fails ends it.
{
  echo 'shopt -s failglob'
  echo 'set -e'
  while read -r file number line; do
    if by_ci "$line"; then
      printf 'echo %q\n' "== $file:$number, run by .ci/run: $line"
      continue
    fi
    printf 'echo %q\n' "== $file:$number: $line"
    printf '%s\n' "$line"
  done < <(commands)
} >"$work/pasted.sh"

mkdir "$work/home"
cat >"$work/sandbox.sh" <<'SANDBOX'
set -eu
work=$1
shift
for dir in usr var; do
  mkdir -p "$work/$dir"
  mount -t tmpfs tmpfs "$work/$dir"
  mkdir "$work/$dir/upper" "$work/$dir/work"
  mount -t overlay overlay \
    -o "lowerdir=/$dir,upperdir=$work/$dir/upper,workdir=$work/$dir/work" "/$dir"
  [ "$(findmnt -n -o FSTYPE --mountpoint "/$dir" | tail -n 1)" = overlay ]
done
exec "$@"
SANDBOX
# No display: DOSBox draws into nothing, and makes no sound. A question,
# such as apt remove's, is answered yes, as the user would. A line that
# never returns (DOSBox left at its prompt) is stopped at 20 minutes, a
# few times what all the lines take.
if timeout --kill-after=30 1200 unshare --mount --propagation private bash "$work/sandbox.sh" "$work" \
  env HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  bash "$work/pasted.sh" < <(yes); then
  pass "every line of ${documents[*]}"
else
  fail "a line of the documents failed (the last one shown above)"
fi
finish
