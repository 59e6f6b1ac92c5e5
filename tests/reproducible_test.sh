#!/usr/bin/env bash
# Packages and programs made from a scratch copy of the sources, in a
# folder of their own, as a packager makes them by hand: each must carry
# the sources' date whatever the builder's clock, time zone and file
# times, and only that.
#
#   reproducible_test.sh BUILD_DIR GROUP
#   reproducible_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). BUILD_DIR is the build under test, which
# tells a Windows group which of the two Windows builds to make. The copy
# holds the sources as they stand, changes not yet committed among them,
# so that a fault put into the tree is in the copy too.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
dates     posix  git dpkg-deb rpmbuild rpm ar
mtimes    posix  dpkg-deb rpmbuild rpm
dos-date  dos    git
exe-time  win32
'
answer_groups "$@"
usage_unless 2 2 "$@"
version=${QHINT_VERSION:?the version of the project, which CTest gives the test}

build=$(cd "$1" && pwd)
group=$2
source "$here/machines.sh"
# released_target KIND [TRIPLET]: the target of the table of that kind
# (and compiler) that the release is made from, not a variant, and its
# machine, which names its release files.
released_target() {
  target_rows | awk -v kind="$1" -v triplet="${2:-}" \
    '$2 == kind && $3 == "-" && (triplet == "" || $5 == triplet) { print $1, $6; exit }'
}
# What is tested is how the date is found when no one sets it, and that
# one set wins: the caller's is no part of it.
unset SOURCE_DATE_EPOCH
umask 022

# Dates near midnight UTC, which are another day in the time zones
# furthest from it: UTC+14 (Kiritimati) and UTC-10 (Adak, in winter).
late=$(date -u -d '2026-12-22 23:30:00' +%s)
early=$(date -u -d '2026-12-24 00:30:00' +%s)
long_ago=$(date -u -d '2001-09-09 01:46:40' +%s)
east=Pacific/Kiritimati west=America/Adak

# scratch_sources [COMMITTED AUTHORED]: the sources as they stand, in
# $work/src; given the two dates (seconds since 1970), made the one commit
# of a repository of their own, committed at the first, authored at the
# second.
scratch_sources() {
  local src=$work/src
  mkdir "$src"
  tar -C "$here/.." --exclude=./build --exclude=./dist --exclude=./.git -cf - . |
    tar -C "$src" -xf - || { fail "cannot copy the sources"; return 1; }
  [ "$#" -eq 2 ] || return 0
  (cd "$src" && git init -q && git add -A &&
    GIT_COMMITTER_DATE="@$1 +0000" GIT_AUTHOR_DATE="@$2 +0000" \
      git -c user.name=Scratch -c user.email=scratch@example.org \
        -c commit.gpgsign=false commit -q -m scratch) ||
    { fail "cannot commit the scratch sources"; return 1; }
}

# build_scratch DIR PRESET [ARGUMENT...]: the preset's build of the
# scratch sources in DIR, without the tests, configured and built in the
# caller's time zone, with the jobs that CMAKE_BUILD_PARALLEL_LEVEL gives
# (tests/jobs.sh): --parallel alone would be make -j without a bound,
# beside the other tests that CTest runs.
build_scratch() {
  local dir=$1 preset=$2
  shift 2
  (cd "$work/src" && cmake --preset "$preset" -B "$dir" -DBUILD_TESTING=OFF "$@" &&
    cmake --build "$dir") >"$dir.log" 2>&1 ||
    { fail "the $preset build"; tail -20 "$dir.log"; return 1; }
}

# pack BUILD OUT [GENERATOR]: cpack, run by hand, as one packages.
pack() {
  local generator=()
  [ -n "${3:-}" ] && generator=(-G "$3")
  cpack "${generator[@]}" --config "$1/CPackConfig.cmake" -B "$2" >"$2.log" 2>&1 ||
    { fail "cpack in $(basename "$2")"; tail -20 "$2.log"; return 1; }
}

# need_zones: time zone data that puts $late and $early on other days than
# UTC does; without it every time zone is UTC, and the test would pass
# whatever the program did.
need_zones() {
  if [ "$(TZ=$east date -d "@$late" +%F)" != "$(date -u -d "@$late" +%F)" ] &&
    [ "$(TZ=$west date -d "@$early" +%F)" != "$(date -u -d "@$early" +%F)" ]; then
    return 0
  fi
  if [ -n "${QHINT_REQUIRE_TOOLS:-}" ]; then
    echo "FAIL: no time zone data (tzdata), and every test must run"
    exit 1
  fi
  echo "SKIPPED: no time zone data (tzdata) for $east and $west"
  exit 77
}

# ar_times PACKAGE: the date of each member of an ar archive (a .deb),
# read from its header: the name in 16 bytes, the date in the next 12,
# the size at 48 in 10, and the data after, padded to an even length.
ar_times() {
  local package=$1 at=8 end header size
  end=$(stat -c %s "$package")
  while [ "$at" -lt "$end" ]; do
    header=$(dd if="$package" bs=1 skip="$at" count=60 2>/dev/null)
    echo $((10#${header:16:12}))
    size=$((10#${header:48:10}))
    at=$((at + 60 + size + size % 2))
  done
}

# entry_times PACKAGE: the date of every entry in it, and of the package
# itself where it has one, in seconds since 1970, one a line.
entry_times() {
  local package=$1
  case $package in
    *.tar.gz) TZ=UTC tar --full-time -tvzf "$package" | awk '{ print $4 " " $5 }' |
      while read -r day; do date -u -d "$day" +%s; done ;;
    *.deb)
      ar_times "$package"
      for part in --ctrl-tarfile --fsys-tarfile; do
        dpkg-deb "$part" "$package" | TZ=UTC tar --full-time -tvf - | awk '{ print $4 " " $5 }' |
          while read -r day; do date -u -d "$day" +%s; done
      done ;;
    *.rpm) rpm -qp --qf '%{BUILDTIME}\n[%{FILEMTIMES}\n]' "$package" ;;
  esac
}

# check_dated DIR EPOCH WHAT: every package in DIR, every entry of it, is
# dated EPOCH.
check_dated() {
  local package got
  for package in "$1"/*.tar.gz "$1"/*.deb "$1"/*.rpm; do
    [ -e "$package" ] || { fail "$3: no $(basename "$package")"; continue; }
    got=$(entry_times "$package" | sort -u | paste -sd' ')
    expect "dates in $(basename "$package"), $3" "$2" "$got"
  done
}

expect() {
  if [ "$2" == "$3" ]; then
    pass "$1"
  else
    fail "$1: wanted [$2], got [$3]"
  fi
}

# cpack by hand dates every package as the dist workflow does: by the
# committer date of the commit built (not its author date), in any time
# zone; and SOURCE_DATE_EPOCH, set when cpack runs, wins. Every file of
# the sources is older than that date, as in a tree checked out long ago.
test_dates() {
  scratch_sources "$late" "$long_ago" || return
  find "$work/src" -exec touch -h -d "@$long_ago" {} +
  # An empty SOURCE_DATE_EPOCH, as `SOURCE_DATE_EPOCH= cmake ...` gives,
  # is no date: the commit's stands.
  SOURCE_DATE_EPOCH="" TZ=$east build_scratch "$work/b" release || return
  TZ=$west pack "$work/b" "$work/by-hand" || return
  check_dated "$work/by-hand" "$late" "made by hand in $west"
  SOURCE_DATE_EPOCH=$early TZ=$east pack "$work/b" "$work/set" || return
  check_dated "$work/set" "$early" "with SOURCE_DATE_EPOCH set"
  SOURCE_DATE_EPOCH="" pack "$work/b" "$work/empty" || return
  check_dated "$work/empty" "$late" "with SOURCE_DATE_EPOCH empty"
}

# The same tree, its files dated otherwise, packs to the same bytes: rpm's
# clamp takes back a time later than the sources' date, but not one
# earlier.
test_mtimes() {
  scratch_sources || return
  build_scratch "$work/b" release || return
  pack "$work/b" "$work/one" || return
  find "$work/src" -exec touch -h -d "@$long_ago" {} +
  pack "$work/b" "$work/two" || return
  local package
  for package in "$work"/one/*.{tar.gz,deb,rpm}; do
    cmp -s "$package" "$work/two/$(basename "$package")" &&
      pass "$(basename "$package") the same once the sources are dated long ago" ||
      fail "$(basename "$package") differs once the sources are dated $(date -u -d "@$long_ago" +%F)"
  done
}

# lsm_date ZIP: the Entered-date of the FreeDOS description in the zip.
lsm_date() {
  local into
  into=$work/x-$(basename "$(dirname "$1")")
  mkdir "$into" && (cd "$into" && cmake -E tar xf "$1") &&
    tr -d '\r' <"$into/APPINFO/QHINT.LSM" | sed -n 's/^Entered-date: *//p'
}

# zip_clock ZIP: the date and time of the zip's first entry as its local
# header holds them, packed as DOS packs them (the time at 10 as
# hour:5 minute:6 second/2:5, the date at 12 as year-1980:7 month:4
# day:5), written YYYY-MM-DD HH:MM:SS.
zip_clock() {
  local time day
  read -r time day < <(od -An -t u2 -j 10 -N 4 "$1")
  printf '%04d-%02d-%02d %02d:%02d:%02d\n' $((1980 + (day >> 9))) $(((day >> 5) & 15)) \
    $((day & 31)) $((time >> 11)) $(((time >> 5) & 63)) $(((time & 31) * 2))
}

# The FreeDOS description is entered on the UTC day of the sources' date,
# in the builder's time zone, however far from UTC: configured, built and
# packed in that zone, from the committer date near midnight, and from a
# SOURCE_DATE_EPOCH near midnight on the other side. The zip's own clock,
# which has no zone, is UTC's, as a released zip's: the zip packed there
# is the one packed in UTC.
test_dos-date() {
  local preset machine zip
  read -r preset machine < <(released_target dos)
  zip=qhint-$version-$machine.zip
  need_zones
  scratch_sources "$late" "$long_ago" || return
  TZ=$east build_scratch "$work/east" "$preset" || return
  TZ=$east pack "$work/east" "$work/east-zip" ZIP || return
  expect "Entered-date, committed at $(date -u -d "@$late" '+%F %R') UTC, made in $east" \
    "$(date -u -d "@$late" +%F)" "$(lsm_date "$work/east-zip/$zip")"
  expect "the zip's clock, packed in $east" "$(date -u -d "@$late" '+%F %T')" \
    "$(zip_clock "$work/east-zip/$zip")"
  TZ=UTC pack "$work/east" "$work/utc-zip" ZIP || return
  cmp -s "$work/east-zip/$zip" "$work/utc-zip/$zip" &&
    pass "the zip packed in $east is the one packed in UTC" ||
    fail "the zip packed in $east is not the one packed in UTC"
  SOURCE_DATE_EPOCH=$early TZ=$west build_scratch "$work/west" "$preset" || return
  SOURCE_DATE_EPOCH=$early TZ=$west pack "$work/west" "$work/west-zip" ZIP || return
  expect "Entered-date, SOURCE_DATE_EPOCH $(date -u -d "@$early" '+%F %R') UTC, made in $west" \
    "$(date -u -d "@$early" +%F)" "$(lsm_date "$work/west-zip/$zip")"
}

# pe_time EXE: the link time in a PE file's header: after the "PE\0\0" at
# the offset that the DOS header holds at 60, the machine (2 bytes), the
# count of sections (2), then the time (4).
pe_time() {
  local at
  at=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  [ "$(od -An -t x1 -j "$at" -N 4 "$1" | tr -d ' ')" = 50450000 ] || {
    echo "not a PE file"
    return
  }
  od -An -t u4 -j $((at + 8)) -N 4 "$1" | tr -d ' '
}

# qhint.exe carries no link time: its header's is 0, and a build at
# another time makes the same bytes.
test_exe-time() {
  local preset _
  read -r preset _ < <(released_target windows "$(sed -n 's/^QHINT_TRIPLET:[A-Z]*=//p' "$build/CMakeCache.txt")")
  [ -n "$preset" ] || { fail "no Windows target of the build's triplet"; return; }
  scratch_sources || return
  build_scratch "$work/b" "$preset" || return
  local exe=$work/b/qhint.exe
  expect "the link time in the header of $preset's qhint.exe" 0 "$(pe_time "$exe")"
  cp "$exe" "$work/first.exe"
  sleep 1.1
  cmake --build "$work/b" --clean-first --target qhint >"$work/again.log" 2>&1 ||
    { fail "the second build"; tail -20 "$work/again.log"; return; }
  cmp -s "$work/first.exe" "$exe" && pass "qhint.exe built a second later is the same" ||
    fail "qhint.exe built a second later is not the same"
}

run_group "$group"
