#!/usr/bin/env bash
# Runs the README's commands as a user pastes them: every line of its
# ```sh blocks, in order, in one bash at the top of this checkout, each
# line going on from where the one before it left the shell. bash's
# failglob is on, so that a ? or * left unquoted stops the line that holds
# it when no file matches, as zsh and fish would.
#
#   tests/readme.sh            runs them (CI's last step)
#   tests/readme.sh --list     prints each line, and who runs it
#
# A line that .ci/run holds as it stands is not run again: CI has run it
# in this checkout already, and what it made is here for the lines after
# it. The release files that the install lines take as downloaded are
# those in dist/, copied to the top folder for the run.
#
# What the README installs stays in a mount namespace of the run's own, in
# which /usr and /var are overlays whose changes go to a tmpfs: cmake
# --install, apt install and tar into /usr/local change nothing of the
# machine. HOME is a folder of the run's own too. It needs root, as the
# README's install lines do.
#
# Last, the README's own text: /? and ? shown only quoted, as they must be
# typed, and no command in a code block of another kind than sh, text
# (what a command shows) and bat (the DOS or Windows prompt).
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/test_lib.sh
[ "$*" = --list ] || usage_unless 0 0 "$@"
readme=README.md

# The lines of the sh blocks, each as "LINE_NUMBER TEXT".
commands() {
  awk '/^```sh$/ { inside = 1; next }
       /^```/ { inside = 0; next }
       inside && NF && $1 !~ /^#/ { print NR, $0 }' "$readme"
}

# by_ci LINE: .ci/run runs LINE as it stands.
by_ci() {
  local line
  line=$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$1")
  sed 's/^[[:space:]]*//; s/[[:space:]]*$//' .ci/run | grep -q -x -F -- "$line"
}

# The README's text.
bare=$(grep -n -E '`(/\?|\?)`' "$readme" || true)
[ -z "$bare" ] && pass "/? and ? shown quoted" || fail "/? or ? shown unquoted: $bare"
others=$(grep -n -E '^```[a-z]' "$readme" | grep -v -E '^[0-9]+:```(sh|text|bat)$' || true)
[ -z "$others" ] && pass "code blocks of sh, text and bat alone" || fail "code blocks of another kind: $others"
# An indented block would be a command that no one runs.
indented=$(awk '/^```/ { fence = !fence; next }
  !fence && /^    / && prev == "" { print NR": "$0 }
  { prev = $0 }' "$readme")
[ -z "$indented" ] && pass "no indented code block" || fail "indented code blocks: $indented"

if [ "${1:-}" = --list ]; then
  while read -r number line; do
    if by_ci "$line"; then echo "ci   $number: $line"; else echo "run  $number: $line"; fi
  done < <(commands)
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "FAIL: the README's install lines need root"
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
  while read -r number line; do
    if by_ci "$line"; then
      printf 'echo %q\n' "== README.md:$number, run by .ci/run: $line"
      continue
    fi
    printf 'echo %q\n' "== README.md:$number: $line"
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
  pass "every line of README.md"
else
  fail "a line of README.md failed (the last one shown above)"
fi
finish
