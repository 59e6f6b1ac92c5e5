#!/usr/bin/env bash
# The release's source tarball as a Debian packager meets it, with the
# Debian folder of the sources (packaging/debian) and the upstream key
# that the packager adds as debian/upstream/signing-key.asc: uscan finds
# the tarball at the release's address and checks its signature, the
# Debian recipe of RELEASING.md runs line by line, and
# dpkg-buildpackage builds the source and binary packages from it, every
# test passing in Debian's build, none let skip; the binary package for
# another architecture, without the tests; and hardening-check's verdict
# on the release's .deb and on the debian preset's build. RELEASE is what
# tests/dist_test.sh keeps: dist/ of its first clone, signed, key.asc,
# the signing key's public half, which the packager adds, and url, the
# release's address.
#
#   debian_test.sh GROUP SOURCE RELEASE
#   debian_test.sh --groups PLATFORM
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"

groups='
uscan      posix  uscan python3 gpg apt-get dpkg-buildpackage dh lintian
debian     posix  dpkg-buildpackage dpkg-parsechangelog dh lintian gpg gpgv apt-cache i686-linux-gnu-g++ qemu-i386-static
hardening  posix  hardening-check dpkg-buildflags dpkg-deb cmake make g++
'
answer_groups "$@"
usage_unless 3 3 "$@"
group=$1
source=$2
release=$3
dist=$release/dist
version=${QHINT_VERSION:?the version of the project, which CTest gives the test}
source "$here/machines.sh"
read -r host_debian _ < <(machine_rows | awk '$6 == "-"')
tarball=qhint-$version.tar.gz
for file in "$dist/$tarball" "$dist/$tarball.asc" "$release/key.asc"; do
  if [ ! -f "$file" ]; then
    echo "FAIL: no $file (tests/dist_test.sh keeps the release, signed)"
    exit 1
  fi
done
lst=$here/expected/lst.txt
# The gpg that uscan and dpkg-source run, in a home of the test's own.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
# The release key's fingerprint, which sopv names in its verdicts.
signer=$(gpg --batch --with-colons --show-keys "$release/key.asc" 2>/dev/null |
  awk -F: '$1 == "fpr" { print $10; exit }')

# package_of PATH: the package that holds the installed file, as dpkg
# has it, below /usr or not (a merged /usr has it in /bin, say).
package_of() {
  local path=$1 real
  real=$(readlink -f "$1")
  for path in "$path" "$real" "${real#/usr}" "/usr$real"; do
    dpkg-query -S "$path" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return
  done
}

# The watch file of the sources: the address it scans, its version
# folder a pattern.
watch=$source/packaging/debian/watch
watch_address() { awk '!/^#/ && /^ *https?:\/\// { print $1 }' "$watch"; }

# uscan_case NAME: uscan in a Debian tree of its own, its watch file
# pointed at the server, the key where the packager puts it, as a
# packager of an older version runs it to fetch the newest; its status
# in $status, its output in $work/NAME.log, what it fetched in
# $work/NAME.got.
uscan_case() {
  local name=$1 tree=$work/$1.tree
  mkdir -p "$tree" "$work/$1.got"
  cp -R "$source/packaging/debian" "$tree/debian"
  mkdir "$tree/debian/upstream"
  sed "s|$origin|http://127.0.0.1:$port|" "$watch" >"$tree/debian/watch"
  cp "$release/key.asc" "$tree/debian/upstream/signing-key.asc"
  (cd "$tree" && env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY \
    uscan --verbose --upstream-version 0 --destdir "$work/$name.got") \
    >"$work/$name.log" 2>&1
  status=$?
}

# recipe: the Debian recipe of RELEASING.md, line by line as written, in
# a folder that holds the release's source tarball as downloaded; but
# that apt-get only works out its installs (-s), the key exported is the
# release's (the packager's FINGERPRINT), uscan asks the loopback server
# for the release, and lintian reads the .changes of this machine's
# architecture. Every line succeeds, and uscan warns of nothing.
recipe() {
  local dir=$work/recipe lines line
  mkdir -p "$dir" && cp "$dist/$tarball" "$dir/"
  lines=$(packagers_recipe "$source/RELEASING.md" '^[*][*]Debian[.][*][*]')
  [ -n "$lines" ] || { fail "RELEASING.md: no Debian recipe under ## For packagers"; return; }
  gpg --batch --import "$release/key.asc" 2>/dev/null
  {
    echo 'set -ex'
    while IFS= read -r line; do
      line=${line//1.0.0/$version}
      line=${line//FINGERPRINT/$signer}
      line=${line//_amd64./_$host_debian.}
      case $line in
        "apt-get install "* | "apt-get build-dep "*) line="apt-get -s ${line#apt-get }" ;;
        uscan*)
          printf '%s\n' "sed -i 's|$origin|http://127.0.0.1:$port|' debian/watch"
          line="env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY $line"
          ;;
      esac
      printf '%s\n' "$line"
    done <<<"$lines"
  } >"$work/recipe.sh"
  (cd "$dir" && env -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES bash "$work/recipe.sh") >"$work/recipe.log" 2>&1 &&
    pass "RELEASING.md's Debian recipe, line by line" ||
    { fail "RELEASING.md's Debian recipe (its tail follows)"; tail -30 "$work/recipe.log"; }
  ! grep -q '^uscan warn' "$work/recipe.log" && pass "the recipe's uscan warns of nothing" ||
    fail "the recipe's uscan: $(grep -A2 '^uscan warn' "$work/recipe.log")"
}

# uscan on a release served on a loopback web server at the path of the
# release's address: it takes the release's source tarball, its signature
# good, of all the files beside it; refuses it with one byte changed; and
# refuses it without its signature.
test_uscan() {
  local url origin path
  url=$(cat "$release/url")
  origin=$(sed -E 's|^(https?://[^/]+).*|\1|' <<<"$url")
  path=${url#"$origin"}
  # The version folder of the address, as the release is published.
  local address
  address=$(watch_address)
  [ "${address/'([\d.]+)'/$version}" = "$url/" ] && pass "the watch file scans the release's address, $url" ||
    fail "the watch file scans $address, not the release's address $url"

  local www=$work/www served
  served=$www$path
  mkdir -p "$served"
  python3 -u -m http.server --bind 127.0.0.1 --directory "$www" 0 >"$work/server.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null; gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
  local port=""
  for _ in $(seq 50); do
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    fail "no web server on 127.0.0.1: $(cat "$work/server.log")"
    return
  fi

  local status
  # Every file of the release, the tarball's signature among them.
  cp -R "$dist/." "$served/"
  uscan_case good
  # Debian 12's uscan checks with gpgv, which says "Good signature";
  # Debian 13's with sopv, which prints a line of the time and the key's
  # fingerprints.
  [ "$status" -eq 0 ] && grep -q -E "Good signature|^[^ ]+ $signer [0-9A-F]+ mode:" "$work/good.log" &&
    pass "uscan: a good signature, by the release's key" ||
    { fail "uscan: the signed release (status $status)"; cat "$work/good.log"; }
  cmp -s "$work/good.got/qhint_$version.orig.tar.gz" "$dist/$tarball" &&
    cmp -s "$work/good.got/qhint_$version.orig.tar.gz.asc" "$dist/$tarball.asc" &&
    pass "uscan: qhint_$version.orig.tar.gz is the release's source tarball, its signature beside it" ||
    fail "uscan fetched other files than the source tarball and its signature: $(ls "$work/good.got")"

  recipe

  # One byte changed, halfway.
  local size
  size=$(stat -c %s "$dist/$tarball")
  cp "$dist/$tarball" "$served/$tarball"
  printf '\x55' | dd of="$served/$tarball" bs=1 seek=$((size / 2)) conv=notrunc status=none
  cmp -s "$served/$tarball" "$dist/$tarball" && printf '\xaa' |
    dd of="$served/$tarball" bs=1 seek=$((size / 2)) conv=notrunc status=none
  uscan_case changed
  [ "$status" -ne 0 ] && grep -q -E 'BAD signature|NO_SIGNATURE' "$work/changed.log" &&
    [ ! -e "$work/changed.got/qhint_$version.orig.tar.gz" ] &&
    pass "uscan: refuses the tarball with one byte changed, its signature bad" ||
    { fail "uscan: took the tarball with one byte changed"; cat "$work/changed.log"; }

  cp "$dist/$tarball" "$served/$tarball"
  rm "$served/$tarball.asc"
  uscan_case unsigned
  [ "$status" -ne 0 ] && grep -q 'no signature file downloaded' "$work/unsigned.log" &&
    [ ! -e "$work/unsigned.got/qhint_$version.orig.tar.gz" ] &&
    pass "uscan: refuses the tarball without its signature" ||
    { fail "uscan: took the tarball without its signature"; cat "$work/unsigned.log"; }
}

# The source tarball as qhint_VERSION.orig.tar.gz with its signature,
# unpacked, the sources' Debian folder copied to debian/ and the key
# added: dpkg-buildpackage -us -uc, with the whole test suite in its
# dh_auto_test, under Debian's own build flags. Then lintian, what the
# .deb holds, and its qhint.
test_debian() {
  local build=$work/build top=$work/build/qhint-$version
  mkdir "$build"
  cp "$dist/$tarball" "$build/qhint_$version.orig.tar.gz"
  cp "$dist/$tarball.asc" "$build/qhint_$version.orig.tar.gz.asc"
  tar -xzf "$build/qhint_$version.orig.tar.gz" -C "$build" || { fail "cannot unpack $tarball"; return; }
  cp -R "$top/packaging/debian" "$top/debian"
  mkdir "$top/debian/upstream"
  cp "$release/key.asc" "$top/debian/upstream/signing-key.asc"

  local full
  full=$(cd "$top" && dpkg-parsechangelog -S Version)
  [ "${full%-*}" = "$version" ] && pass "debian/changelog is of version $version, the project's" ||
    fail "debian/changelog is of version $full, the project's is $version"

  # Each package of the test suite's tools (install-tools.sh's test
  # suite) is a build dependency, or one of build-essential's: a build in
  # a clean root, which has no other, would fail the tests that drive it.
  local package depends missing=()
  depends=$(cd "$top" && perl -MDpkg::Control::Info -e \
    'print Dpkg::Control::Info->new()->get_source()->{"Build-Depends"}' |
    tr ',' '\n' | awk '{ print $1 }')
  for package in $(sed -n '/^test=(/,/)/p' "$top/tests/install-tools.sh" | tr -d '()' | sed 's/^test=//'); do
    case $package in g++ | make | dpkg-dev) continue ;; esac
    grep -q -x -F "$package" <<<"$depends" || missing+=("$package")
  done
  [ "${#missing[@]}" -eq 0 ] && pass "the Build-Depends bring every tool of the test suite" ||
    fail "not in the Build-Depends: ${missing[*]}"

  # The tests' tools (tests/tools.txt): each where the table says, as
  # dpkg finds it installed here, and the table's packages the
  # Build-Depends, those that the tests alone need (<!nocheck>) no
  # others.
  local tool debian path owner essentials tabled=() wrong=()
  essentials=$(apt-cache depends --recurse --important build-essential 2>/dev/null | grep -v '^ ')
  while read -r tool debian _; do
    path=$tool
    [[ $tool == /* ]] || path=$(command -v "$tool") || { wrong+=("$tool: not installed"); continue; }
    owner=$(package_of "$path")
    case $debian in
      essential) [ "$(dpkg-query -W -f '${Essential}' "$owner" 2>/dev/null)" = yes ] ;;
      build-essential) grep -q -x -F "$owner" <<<"$essentials" ;;
      *) tabled+=("$debian") && [ "$owner" = "$debian" ] ;;
    esac || wrong+=("$tool: in ${owner:-no package}, not $debian")
  done < <(grep -v '^#' "$top/tests/tools.txt")
  [ "${#wrong[@]}" -eq 0 ] && pass "tests/tools.txt: each tool in the Debian package it names" ||
    fail "tests/tools.txt: $(printf '%s; ' "${wrong[@]}")"
  local only_tests unlisted=() extra=()
  only_tests=$(cd "$top" && perl -MDpkg::Control::Info -e \
    'print Dpkg::Control::Info->new()->get_source()->{"Build-Depends"}' |
    tr ',' '\n' | awk '/<!nocheck>/ { print $1 }')
  for package in $(printf '%s\n' "${tabled[@]}" | sort -u); do
    grep -q -x -F "$package" <<<"$depends" || unlisted+=("$package")
  done
  for package in $only_tests; do
    printf '%s\n' "${tabled[@]}" | grep -q -x -F "$package" || extra+=("$package")
  done
  [ "${#unlisted[@]}" -eq 0 ] && [ "${#extra[@]}" -eq 0 ] &&
    pass "the Build-Depends bring the Debian packages of tests/tools.txt, and for the tests no other" ||
    fail "the Build-Depends lack ${unlisted[*]:-nothing} of tests/tools.txt, and bring for the tests alone ${extra[*]:-nothing} that it does not name"

  # No test skips in Debian's build: the rules give their commands,
  # dh_auto_test among them, the switch that fails a test whose tool is
  # missing, whatever the caller's environment (here, as in CI, it may set
  # it already).
  local switch
  switch=$(cd "$top" && env -u QHINT_REQUIRE_TOOLS make -s -f debian/rules \
    --eval 'qhint-switch: ; @echo "$${QHINT_REQUIRE_TOOLS:-unset}"' qhint-switch 2>&1)
  [ "$switch" = 1 ] && pass "debian/rules gives dh_auto_test QHINT_REQUIRE_TOOLS=1" ||
    fail "debian/rules gives its commands QHINT_REQUIRE_TOOLS=$switch"

  # Whatever the caller's options, the tests run.
  (cd "$top" && env -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES dpkg-buildpackage -us -uc -jauto) \
    >"$work/build.log" 2>&1 && pass "dpkg-buildpackage -us -uc" ||
    { fail "dpkg-buildpackage -us -uc"; tail -60 "$work/build.log"; return; }
  # dpkg-source says only what it cannot verify.
  grep -q -F "dpkg-source: info: verifying ./qhint_$version.orig.tar.gz.asc" "$work/build.log" &&
    ! grep -q 'cannot verify upstream tarball signature' "$work/build.log" &&
    pass "dpkg-source verified the tarball with debian/upstream/signing-key.asc" ||
    fail "dpkg-source did not verify the tarball's signature"
  local ran
  ran=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$work/build.log")
  [ "${ran:-0}" -gt 0 ] && pass "dh_auto_test: all $ran tests passed" ||
    fail "dh_auto_test ran no tests, or not all passed"
  local file
  for file in "qhint_$full.dsc" "qhint_$full.debian.tar.xz" "qhint_${full}_$host_debian.deb" \
    "qhint_${full}_$host_debian.changes"; do
    [ -f "$build/$file" ] && pass "made $file" || fail "no $file: $(ls "$build")"
  done

  # Errors and warnings, but the one that a first upload closing no bug
  # report gets.
  local report
  report=$(lintian "$build/qhint_${full}_$host_debian.changes" 2>&1 |
    grep -v -e '^running with root privileges' -e ' initial-upload-closes-no-bugs')
  [ -z "$report" ] && pass "lintian on the .changes" || fail "lintian on the .changes: $report"

  local deb=$build/qhint_${full}_$host_debian.deb listing
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
  for file in ./usr/bin/qhint ./usr/share/man/man1/qhint.1.gz \
    ./usr/share/zsh/vendor-completions/_qhint ./usr/share/doc/qhint/copyright; do
    grep -q -x -F "$file" <<<"$listing" && pass "the .deb holds ${file#.}" || fail "the .deb lacks ${file#.}"
  done
  # Debian's copyright file says the license: the tree's own LICENSE,
  # which lintian only mentions, has no place beside it.
  ! grep -q -x -F ./usr/share/doc/qhint/LICENSE <<<"$listing" &&
    pass "the .deb holds no LICENSE beside the copyright file" || fail "the .deb holds /usr/share/doc/qhint/LICENSE"
  dpkg-deb -x "$deb" "$work/x" && "$work/x/usr/bin/qhint" lst | cmp -s - "$lst" &&
    pass "the .deb's qhint shows the list" || fail "the .deb's qhint does not show the list"

  # Said once: the license as the build writes it from LICENSE, and the
  # description that the release's own .deb gives.
  local written
  written=$(echo "$top"/obj-*/packaging/copyright)
  cmp -s "$top/debian/copyright" "$written" &&
    pass "debian/copyright is the one the build writes from LICENSE" ||
    fail "debian/copyright differs from $written: $(diff "$top/debian/copyright" "$written")"
  [ "$(dpkg-deb -f "$deb" Description)" = "$(dpkg-deb -f "$dist/qhint_${version}_$host_debian.deb" Description)" ] &&
    pass "the description of the release's .deb" || fail "another description than the release's .deb's"

  cross_build
}

# Architecture: any, for another architecture than this one: the source
# package built for i386, as Debian cross-builds, without its tests
# (DEB_BUILD_OPTIONS=nocheck and the nocheck profile, as a cross build
# sets them): the C library of i386 is there (the release's tests run
# wine32, which brings it), for dpkg-shlibdeps to read. Its .deb is of
# that architecture, holds a program of the machine of the release's own
# i386 .deb, and that program shows the list under the table's emulator.
cross_build() {
  local arch=i386 triplet qemu
  read -r _ _ _ triplet _ qemu _ < <(machine_rows | awk -v arch="$arch" '$1 == arch')
  local build=$work/cross top=$work/cross/qhint-$version
  mkdir "$build"
  cp "$dist/$tarball" "$build/qhint_$version.orig.tar.gz"
  tar -xzf "$build/qhint_$version.orig.tar.gz" -C "$build" && cp -R "$top/packaging/debian" "$top/debian" ||
    { fail "cannot unpack $tarball for $arch"; return; }
  (cd "$top" && DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES="cross nocheck" \
    dpkg-buildpackage -a "$arch" -B -us -uc -jauto) >"$work/cross.log" 2>&1 &&
    pass "dpkg-buildpackage -a $arch, nocheck" ||
    { fail "dpkg-buildpackage -a $arch, nocheck"; tail -40 "$work/cross.log"; return; }
  local full deb
  full=$(cd "$top" && dpkg-parsechangelog -S Version)
  deb=$build/qhint_${full}_$arch.deb
  [ "$(dpkg-deb -f "$deb" Architecture 2>&1)" = "$arch" ] && pass "made qhint_${full}_$arch.deb, of $arch" ||
    { fail "no .deb of $arch: $(ls "$build")"; return; }
  # No test built, none run.
  grep -q -x 'BUILD_TESTING:BOOL=OFF' "$top"/obj-*/CMakeCache.txt && ! grep -q 'tests passed' "$work/cross.log" &&
    pass "nocheck: no test built or run" || fail "nocheck: the tests were built, or run"
  local machine wanted
  dpkg-deb -x "$deb" "$work/cross-x" && dpkg-deb -x "$dist/qhint_${version}_$arch.deb" "$work/release-x"
  machine=$(readelf -h "$work/cross-x/usr/bin/qhint" | sed -n 's/^ *Machine: *//p')
  wanted=$(readelf -h "$work/release-x/usr/bin/qhint" | sed -n 's/^ *Machine: *//p')
  [ -n "$machine" ] && [ "$machine" = "$wanted" ] && pass "its program is for $machine, as the release's $arch .deb's" ||
    fail "its program is for ${machine:-no machine}, the release's $arch .deb's for $wanted"
  "$qemu" -L "/usr/$triplet" "$work/cross-x/usr/bin/qhint" lst | cmp -s - "$lst" &&
    pass "its qhint shows the list under $qemu" || fail "its qhint does not show the list under $qemu"
}

# Hardened as Debian builds its packages on this Debian and machine: each
# protection that hardening-check finds in a probe built with Debian's
# build flags (dpkg-buildflags, every hardening option on), it finds in
# the release's own .deb's program and in that of the debian preset, built
# from the source tarball; for the protection of functions that qhint
# does not call (Fortify Source), hardening-check's "no protectable libc
# functions used" will do. The debian preset's compile and link are also
# read back from its build for each of dpkg-buildflags' flags: that is
# where _FORTIFY_SOURCE shows, and the link flags, whose relro and -z now
# the project asks for too (the compile's from its line, the link's from
# the flags it was configured with).
test_hardening() {
  local kind flags=()
  for kind in CXXFLAGS CPPFLAGS LDFLAGS; do
    # shellcheck disable=SC2207 # the flags are words
    flags+=($(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$kind"))
  done
  cat >"$work/probe.cc" <<'PROBE'
#include <cstdio>
int main(int argc, char **argv) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %d", argv[0], argc);
  return std::puts(line) < 0;
}
PROBE
  g++ "${flags[@]}" -o "$work/probe" "$work/probe.cc" || { fail "cannot build the probe with Debian's flags"; return; }
  local wanted
  wanted=$(hardening-check "$work/probe" | sed -n 's/^ \(.*\): yes$/\1/p')
  [ -n "$wanted" ] && pass "Debian's flags give: ${wanted//$'\n'/, }" || { fail "the probe has no protection"; return; }

  # hardened NAME PROGRAM: every protection of the probe's in PROGRAM.
  hardened() {
    local report protection verdict lacking=()
    report=$(hardening-check "$2" 2>&1)
    while read -r protection; do
      verdict=$(sed -n "s/^ $protection: //p" <<<"$report")
      [ "$verdict" = yes ] || [ "$protection:$verdict" = "Fortify Source functions:unknown, no protectable libc functions used" ] ||
        lacking+=("$protection: ${verdict:-not reported}")
    done <<<"$wanted"
    [ "${#lacking[@]}" -eq 0 ] && pass "hardening-check: $1 is hardened as Debian's flags harden" ||
      fail "hardening-check: $1: $(printf '%s; ' "${lacking[@]}")"
  }
  local deb=$dist/qhint_${version}_$host_debian.deb
  dpkg-deb -x "$deb" "$work/release" || { fail "cannot unpack $deb"; return; }
  hardened "the program of the release's $host_debian .deb" "$work/release/usr/bin/qhint"

  local top=$work/src/qhint-$version
  mkdir "$work/src" && tar -xzf "$dist/$tarball" -C "$work/src" || { fail "cannot unpack $tarball"; return; }
  (cd "$top" && cmake --preset debian -DBUILD_TESTING=OFF && cmake --build --preset debian --target qhint) \
    >"$work/preset.log" 2>&1 || { fail "the debian preset's build"; tail -20 "$work/preset.log"; return; }
  hardened "the debian preset's program" "$top/build/debian/qhint"
  local target=$top/build/debian/CMakeFiles/qhint.dir flag used missing
  for kind in CPPFLAGS CXXFLAGS LDFLAGS; do
    if [ "$kind" = LDFLAGS ]; then
      # The link flags that the build was configured with: its own relro
      # and -z now would hide Debian's in the link line.
      used=$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:STRING=//p' "$top/build/debian/CMakeCache.txt")
    else
      used=$(sed -n 's/^CXX_FLAGS = //p' "$target/flags.make")
    fi
    missing=()
    for flag in $(cd "$top" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$kind"); do
      [[ " $used " == *" $flag "* ]] || missing+=("$flag")
    done
    [ -n "$used" ] && [ "${#missing[@]}" -eq 0 ] && pass "the debian preset's build has dpkg-buildflags' $kind" ||
      fail "the debian preset's build lacks of dpkg-buildflags' $kind: ${missing[*]:-all}"
  done
}

run_group "$group"
