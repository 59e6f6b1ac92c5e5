#!/usr/bin/env bash
# Puts back, one at a time, every hand-made fault of the catalogue
# (tests/faults.txt, whose head says how an entry is written) and wants
# each caught: by its suite's build, or by its tests failing. Fails, and
# names them, when any fault survives; a catalogue that cannot be read,
# or a fault whose text is not in its file exactly once, is an error
# (exit 2), so that the catalogue stays aimed at the code as it is.
#
#   tests/faults.sh [--catalogue FILE] [--work DIR] [--jobs N] [--copies N] [SUITE...]
#
# SUITE... takes only the faults of those suites (all by default). A
# suite is a workflow preset of CMakePresets.json, or `script`, whose
# faults each give in `tests` a command, run from the top folder, that
# must fail with the fault in place, and pass without it.
#
# Each suite works in a copy of the tracked files of this checkout (as
# they are now, committed or not) below DIR (build/faults by default), a
# git repository of its own with one commit, configured and built once:
# its tests must pass there first, and each fault's `tests` regex match
# one at least. Then for each fault: the fault is put in and committed (a
# test that clones the sources sees it too), the build brought up to
# date, the fault's tests run (its `tests` regex, or the suite's every
# test), each test script stopping at its first failed check
# (QHINT_STOP_AT_FAILURE, which tests/test_lib.sh reads), and the copy
# reset; after a fault that the build caught, the copy must build
# again. A second run finds the copy built and builds only what changed. Up to N suites (by default one for every two of the
# jobs that tests/jobs.sh counts, two at least) run at a time, each with
# its share of those jobs, each logged to DIR/SUITE.log. The dist suite's
# copies are only configured: its tests make the release files
# themselves, in clones of the copy's commit, and the copy's own build
# would make them once more. The faults of the suites with the most of
# them, dist, test and script, are dealt out to copies (DIR/SUITE-K) that
# run side by side, one for every four jobs, two at least and five at
# most, or N of them (--copies), each taking a run of faults in a row;
# the first copy alone runs the tests without a fault, each command of
# the script suite once. The faults go in by suite and by file.
# A suite's tests without a fault are not run again where CI has just
# seen them pass on the commit this checkout holds, unchanged
# (tests/proven.sh, build/proven/SUITE). A suite that cannot be run,
# however many run beside it, and a fault that gets no verdict, are
# errors too.
# All of it is one block, which bash reads whole before it runs any of
# it: the script can be edited while it runs. Its functions are run by
# pool_start, which shellcheck cannot follow.
# shellcheck disable=SC2317
{
set -uo pipefail
# A test skipped for want of a tool would let its fault pass unseen.
export QHINT_REQUIRE_TOOLS=1
# A fault needs only a test's first failed check: its later ones, a
# package's whole build among them, would not change the verdict.
export QHINT_STOP_AT_FAILURE=1
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tests/usage.sh"
source "$top/tests/proven.sh"
source "$top/tests/pool.sh"
source "$top/tests/jobs.sh" || exit 2
catalogue=$top/tests/faults.txt
work=$top/build/faults
jobs=$((QHINT_JOBS / 2))
[ "$jobs" -ge 2 ] || jobs=2
dealt_copies=$((QHINT_JOBS / 4))
[ "$dealt_copies" -ge 2 ] || dealt_copies=2
[ "$dealt_copies" -le 5 ] || dealt_copies=5
suites=()
while [ "$#" -gt 0 ]; do
  case $1 in
    --catalogue | --work | --jobs | --copies) [ "$#" -ge 2 ] || usage ;;&
    --catalogue) catalogue=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    --work) mkdir -p "$2" && work=$(cd "$2" && pwd); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --copies) dealt_copies=$2; shift 2 ;;
    -*) usage ;;
    *) suites+=("$1"); shift ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] && [[ $dealt_copies =~ ^[1-9][0-9]*$ ]] || usage
# The copies are repositories below DIR, inside this checkout: git must
# never take a broken one for a folder of this checkout, and reset or
# clean this one.
export GIT_CEILING_DIRECTORIES=$work

error() {
  echo "faults.sh: $*" >&2
  exit 2
}

# unescape TEXT: \n a line feed, \t a tab, \\ a backslash; any other
# backslash is an error.
unescape() {
  local text=$1 out="" c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [ "$c" = "\\" ]; then
      i=$((i + 1))
      case ${text:i:1} in
        n) out+=$'\n' ;;
        t) out+=$'\t' ;;
        "\\") out+="\\" ;;
        *) return 1 ;;
      esac
    else
      out+=$c
    fi
  done
  printf '%s.' "$out"
}

# read_text FILE: sets $text to it whole, its last line feeds kept.
read_text() {
  text=""
  IFS= read -r -d '' text <"$1"
}

# occurrences TEXT FIND: how many times FIND occurs in TEXT.
occurrences() {
  local rest=$1 count=0
  while [[ $rest == *"$2"* ]]; do
    rest=${rest#*"$2"}
    count=$((count + 1))
  done
  echo "$count"
}

# The entries, in arrays indexed alike; line[] is where each begins.
fault=() file=() find=() replace=() suite=() tests=() line=()
declare -A seen=()
n=-1
keys=" fault file find replace suite tests "
end_record() {
  [ "$n" -ge 0 ] && [ -n "${seen[$n.open]:-}" ] || return 0
  local key
  for key in fault file find replace suite; do
    [ -n "${seen[$n.$key]:-}" ] || error "$catalogue:${line[n]}: no '$key:' line"
  done
  unset "seen[$n.open]"
}
[ -f "$catalogue" ] || error "no catalogue $catalogue"
number=0
while IFS= read -r text || [ -n "$text" ]; do
  number=$((number + 1))
  [[ $text == \#* ]] && continue
  if [ -z "$text" ]; then
    end_record
    continue
  fi
  if [ "$n" -lt 0 ] || [ -z "${seen[$n.open]:-}" ]; then
    n=$((n + 1))
    seen[$n.open]=1
    line[n]=$number
    tests[n]=""
  fi
  [[ $text =~ ^([a-z]+):( (.*))?$ ]] || error "$catalogue:$number: not 'key: value': $text"
  key=${BASH_REMATCH[1]} value=${BASH_REMATCH[3]}
  [[ $keys == *" $key "* ]] || error "$catalogue:$number: unknown key '$key'"
  [ -z "${seen[$n.$key]:-}" ] || error "$catalogue:$number: a second '$key:' line"
  seen[$n.$key]=1
  case $key in
    find | replace)
      value=$(unescape "$value") || error "$catalogue:$number: a backslash that is no \\n, \\t or \\\\"
      value=${value%.}
      ;;
  esac
  printf -v "${key}[$n]" '%s' "$value"
done <"$catalogue"
end_record

# Each fault is checked against the files as they are now.
workflows=$(cd "$top" && cmake --list-presets=workflow 2>/dev/null | sed -n 's/^  "\([^"]*\)".*/\1/p')
for ((i = 0; i <= n; i++)); do
  where="$catalogue:${line[i]}"
  [ -n "${fault[i]}" ] || error "$where: the fault is not described"
  [ -n "${find[i]}" ] || error "$where: nothing to find"
  [ "${find[i]}" != "${replace[i]}" ] || error "$where: the replacement is the text itself"
  [ -f "$top/${file[i]}" ] || error "$where: no file ${file[i]}"
  git -C "$top" ls-files --error-unmatch -- "${file[i]}" >/dev/null 2>&1 ||
    error "$where: ${file[i]} is not tracked"
  read_text "$top/${file[i]}"
  count=$(occurrences "$text" "${find[i]}")
  [ "$count" -eq 1 ] || error "$where: the text to find occurs $count times in ${file[i]}, not once"
  if [ "${suite[i]}" = script ]; then
    [ -n "${tests[i]}" ] || error "$where: a script fault names the command that catches it in 'tests:'"
  elif ! grep -qxF -- "${suite[i]}" <<<"$workflows"; then
    error "$where: no suite '${suite[i]}': script, or one of: $(paste -sd' ' <<<"$workflows")"
  fi
done

# The order the faults are put in: by suite, and within a suite by file,
# so that the faults that one copy takes in a row remake the same outputs;
# within a file, in the catalogue's order.
mapfile -t order < <(for ((i = 0; i <= n; i++)); do
  printf '%s\t%s\t%d\n' "${suite[i]}" "${file[i]}" "$i"
done | LC_ALL=C sort -t $'\t' -k1,1 -k2,2 -k3,3n | cut -f3)

# The suites with the most faults, or the costliest, whose faults are
# dealt out to copies side by side, in this order, first: they would
# otherwise finish long after the rest.
dealt=(dist test script)
# The suites to run: the dealt ones first, then the others in the
# catalogue's order.
wanted=()
for name in "${dealt[@]}"; do
  for ((i = 0; i <= n; i++)); do
    [ "${suite[i]}" = "$name" ] || continue
    [ "${#suites[@]}" -eq 0 ] || [[ " ${suites[*]} " == *" $name "* ]] || continue
    wanted+=("$name")
    break
  done
done
for ((i = 0; i <= n; i++)); do
  [ "${#suites[@]}" -eq 0 ] || [[ " ${suites[*]} " == *" ${suite[i]} "* ]] || continue
  [[ " ${wanted[*]} " == *" ${suite[i]} "* ]] && continue
  wanted+=("${suite[i]}")
done
for name in "${suites[@]}"; do
  [[ " ${wanted[*]} " == *" $name "* ]] || error "no fault of the suite '$name' in $catalogue"
done
# The runs: one a suite, but a dealt one, whose faults are shared out to
# SUITE-0, SUITE-1, ..., as many copies as it has faults, up to
# $dealt_copies.
runs=()
for name in "${wanted[@]}"; do
  if [[ " ${dealt[*]} " == *" $name "* ]]; then
    count=0
    for ((i = 0; i <= n; i++)); do [ "${suite[i]}" = "$name" ] && count=$((count + 1)); done
    [ "$count" -le "$dealt_copies" ] || count=$dealt_copies
    for ((k = 0; k < count; k++)); do runs+=("$name-$k/$count"); done
    [ "$count" -gt 1 ] || runs[-1]=$name
  else
    runs+=("$name")
  fi
done

# prepare RUN: the copy for it in $work/RUN/src, its files made those
# tracked here now, committed.
prepare() {
  local src=$work/$1/src path
  # A copy whose repository is broken (a run cut short, say) is made anew.
  if ! git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
    rm -rf "$src"
    mkdir -p "$src"
    git -C "$src" init -q
  fi
  git -C "$src" reset -q --hard 2>/dev/null
  # Only what differs is copied, so that a built copy stays built.
  while IFS= read -r -d '' path; do
    [ -f "$top/$path" ] || continue
    if ! cmp -s "$top/$path" "$src/$path"; then
      mkdir -p "$(dirname "$src/$path")"
      cp -p "$top/$path" "$src/$path"
    fi
  done < <(git -C "$top" ls-files -z)
  # A file no longer tracked here goes from the copy too.
  comm -z -23 <(git -C "$src" ls-files -z | LC_ALL=C sort -z) \
    <(git -C "$top" ls-files -z | LC_ALL=C sort -z) |
    while IFS= read -r -d '' path; do rm -f "$src/$path"; done
  git -C "$src" add -A
  commit "$src" "the tree as checked out"
  git -C "$src" rev-parse HEAD
}

# commit SRC MESSAGE: commits all of the copy with this checkout's dates,
# so that what the build dates by them comes out as it does here.
dates=$(git -C "$top" log -1 --format='%ad|%cd' --date=raw 2>/dev/null) ||
  dates="1797897600 +0000|1797897600 +0000"
commit() {
  GIT_AUTHOR_DATE=${dates%|*} GIT_COMMITTER_DATE=${dates#*|} \
    git -C "$1" -c user.name=faults -c user.email=faults@localhost \
    commit -q -a --allow-empty -m "$2"
}

# build SUITE: the copy's build brought up to date, in its folder; for
# dist, whose build is the release files, that its configuration is.
build() {
  if [ "$1" = dist ]; then
    cmake --preset dist >/dev/null
  else
    cmake --build --preset "$1"
  fi
}

# run_tests SUITE SRC REGEX: the suite's tests (those matching REGEX, when
# given) in the copy, or for `script` the command REGEX.
run_tests() {
  local name=$1 src=$2 regex=$3
  if [ "$name" = script ]; then
    (cd "$src" && bash -c "$regex")
  elif [ -n "$regex" ]; then
    (cd "$src" && ctest --preset "$name" --no-tests=error -R "$regex")
  else
    (cd "$src" && ctest --preset "$name")
  fi
}

# verdict LINE: one line of what became of a fault or a suite, in the log
# and in $work/SUITE/verdicts, which the run shows.
verdict() { echo "$1" | tee -a "$work/$dir/verdicts"; }

# mine I: whether fault I is this run's: of its suite, and for a suite
# dealt out to several copies, of the copy's own share: the suite's faults
# in their order cut into COUNT runs of faults in a row, as long as can be
# alike, so that a copy takes the faults of one file one after another.
# The first copy, which alone may run the tests without a fault first, is
# dealt the shorter run where they differ. $place counts the suite's
# faults so far, of $total.
mine() {
  [ "${suite[$1]}" = "$name" ] || return 1
  local owner=$((copies - 1 - (total - 1 - place) * copies / total))
  place=$((place + 1))
  [ "$owner" -eq "$copy" ]
}

# run_suite RUN: every fault of it, a verdict for each, and the survivors
# in $work/DIR/survivors. RUN is a suite, or SUITE-K/COUNT, the K-th of
# COUNT copies of a dealt suite.
run_suite() {
  local name=$1 dir=$1 copy=0 copies=1 place=0
  if [[ $1 == */* ]]; then
    dir=${1%/*} copies=${1#*/}
    name=${dir%-*} copy=${dir##*-}
  fi
  local src=$work/$dir/src base i regex="" whole=no matched total=0 begun=$SECONDS
  : >"$work/$dir/survivors"
  : >"$work/$dir/verdicts"
  base=$(prepare "$dir") || { verdict "ERROR $dir: the copy could not be made"; return 2; }
  for ((i = 0; i <= n; i++)); do
    [ "${suite[i]}" = "$name" ] || continue
    total=$((total + 1))
    if [ -z "${tests[i]}" ]; then
      whole=yes
    elif [ "$name" != script ]; then
      regex+="${regex:+|}${tests[i]}"
    fi
  done
  [ "$whole" = no ] || regex=""
  # The copy as it is must build and pass the tests that are to catch the
  # faults: else a fault would be caught by what was broken already. The
  # copies of one suite are alike: the first one's tests stand for all.
  if [ "$name" != script ]; then
    (cd "$src" && { [ -f "build/$name/CMakeCache.txt" ] || cmake --preset "$name"; } &&
      build "$name") || {
      verdict "ERROR $dir: the copy without a fault does not build"
      return 2
    }
    if [ "$copy" -eq 0 ]; then
      # Unless CI has just seen them pass on this very commit.
      if proven_by_ci "$top" "$name"; then
        echo "== $name passed on this commit already (build/proven/$name): its tests are not run again without a fault"
      elif ! run_tests "$name" "$src" "$regex"; then
        verdict "ERROR $dir: the copy without a fault fails its tests"
        return 2
      fi
      # A regex that matches no test would fail its run for want of
      # tests, and so seem to catch its fault.
      for ((i = 0; i <= n; i++)); do
        [ "${suite[i]}" = "$name" ] && [ -n "${tests[i]}" ] || continue
        matched=$(cd "$src" && ctest --preset "$name" -N -R "${tests[i]}" |
          sed -n 's/^Total Tests: \([0-9]*\)$/\1/p')
        [ "${matched:-0}" -gt 0 ] || {
          verdict "ERROR $dir: no test matches the tests of '${fault[i]}': ${tests[i]}"
          return 2
        }
      done
    fi
  elif [ "$copy" -eq 0 ]; then
    # Each command once, however many faults it is to catch.
    local -A ran=()
    for ((i = 0; i <= n; i++)); do
      [ "${suite[i]}" = script ] && [ -z "${ran[${tests[i]}]:-}" ] || continue
      ran[${tests[i]}]=1
      run_tests script "$src" "${tests[i]}" || {
        verdict "ERROR script: the command fails without the fault: ${tests[i]}"
        return 2
      }
    done
  fi
  echo "== the copy ready, without a fault: $((SECONDS - begun)) s"
  local target text caught
  for i in "${order[@]}"; do
    mine "$i" || continue
    begun=$SECONDS
    target=$src/${file[i]}
    read_text "$target"
    printf '%s' "${text/"${find[i]}"/"${replace[i]}"}" >"$target"
    commit "$src" "fault: ${fault[i]}"
    echo "== fault: ${fault[i]} (${file[i]})"
    caught=""
    if [ "$name" != script ] && ! (cd "$src" && build "$name"); then
      caught="by the build"
    elif ! run_tests "$name" "$src" "${tests[i]}"; then
      caught="by ${tests[i]:-the whole suite}"
    fi
    git -C "$src" reset -q --hard "$base"
    # A build that the fault broke for good would seem to catch every
    # fault after it.
    if [ "$caught" = "by the build" ] && ! (cd "$src" && build "$name"); then
      verdict "ERROR $dir: the copy without a fault no longer builds, after: ${fault[i]}"
      return 2
    fi
    if [ -n "$caught" ]; then
      verdict "caught ($name): ${fault[i]}, $caught"
    else
      verdict "SURVIVED ($name): ${fault[i]} (${catalogue##*/}:${line[i]})"
      echo "$name: ${fault[i]} (${catalogue##*/}:${line[i]})" >>"$work/$dir/survivors"
    fi
    echo "== $((SECONDS - begun)) s"
  done
  # The copy left as it was, and built so, for the next run.
  [ "$name" = script ] || (cd "$src" && build "$name") >/dev/null 2>&1
  return 0
}

# Each run writes its own status, which is read back when all are done:
# what `wait -n` reports is only which one to start the next after, and
# a run that ended without a word (killed, say) is a run that failed.
# one RUN: run_suite in a job of its own, logged, its verdicts shown and
# its status written where the end reads it.
one() (
  local dir=${1%/*} begun=$SECONDS result
  run_suite "$1" >"$work/$dir.log" 2>&1
  result=$?
  cat "$work/$dir/verdicts"
  echo "-- $dir: $((SECONDS - begun)) s, log in $work/$dir.log"
  echo "$result" >"$work/$dir/status"
  exit "$result"
)
started=$SECONDS
pool_jobs=$jobs
share=$(jobs_share "$jobs")
for run in "${runs[@]}"; do
  dir=${run%/*}
  mkdir -p "$work/$dir"
  rm -f "$work/$dir/status"
  pool_start with_jobs "$share" one "$run"
done
pool_wait

status=0
survivors="" verdicts=0
for run in "${runs[@]}"; do
  dir=$work/${run%/*}
  [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || status=2
  [ ! -s "$dir/survivors" ] || survivors+="${survivors:+$'\n'}$(cat "$dir/survivors")"
  count=$(grep -c -e '^caught (' -e '^SURVIVED (' "$dir/verdicts" 2>/dev/null)
  verdicts=$((verdicts + ${count:-0}))
done
total=0
for ((i = 0; i <= n; i++)); do
  [[ " ${wanted[*]} " == *" ${suite[i]} "* ]] && total=$((total + 1))
done
echo "faults.sh: $total faults of ${#wanted[@]} suites in $((SECONDS - started)) s"
if [ "$status" -ne 0 ]; then
  echo "faults.sh: a suite could not be run (ERROR above)"
  exit 2
fi
if [ "$verdicts" -ne "$total" ]; then
  echo "faults.sh: $verdicts verdicts for $total faults: some were never put in"
  exit 2
fi
if [ -n "$survivors" ]; then
  echo "faults.sh: these faults survived:"
  echo "  ${survivors//$'\n'/$'\n'  }"
  exit 1
fi
echo "faults.sh: every fault was caught"
exit 0
}
