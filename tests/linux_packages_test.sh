#!/usr/bin/env bash
# Checks the packages that CPack makes of a finished Linux build: the .deb
# (and lintian's report of it), the .rpm (and rpmlint's) and the tarball:
# their fields, files and modes, their changelogs, and the program in
# each, installed or unpacked, run.
#
#   linux_packages_test.sh BUILD_DIR LIST_TOPICS GROUP
#   linux_packages_test.sh --groups PLATFORM
#
# GROUP is one of the groups below; --groups lists those for a platform's
# build (tests/test_lib.sh). BUILD_DIR, LIST_TOPICS and the variables that
# CTest gives are those of every script of the packages' checks, read by
# tests/packaging_lib.sh, which holds the helpers they share.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
groups='
deb      posix  dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file perl readelf flock
lintian  posix  dpkg-deb dpkg-shlibdeps file lintian flock
rpm      posix  rpmbuild rpm rpm2cpio cpio flock
rpmlint  posix  rpmbuild rpm rpmlint flock
tgz      posix  readelf flock
'
answer_groups "$@"
usage_unless 3 3 "$@"
source "$here/packaging_lib.sh" "$@"

# The files of the packages' common layout, relative to their prefix: the
# tarball's, which the .deb's and the .rpm's are made from.
layout_files=(
  bin/qhint
  share/bash-completion/completions/qhint
  share/doc/qhint/LICENSE
  share/fish/vendor_completions.d/qhint.fish
  share/man/man1/qhint.1
  share/zsh/site-functions/_qhint
)

# check_weekday WHAT DATE: DATE, as a changelog writes it (Debian's "Tue,
# 22 Dec 2026 12:00:00 +0000", rpm's "Tue Dec 22 2026"), names the
# weekday of its day. date reads the day alone: it ignores a weekday.
check_weekday() {
  local weekday a b c real
  read -r weekday a b c _ <<<"${2/,/}"
  real=$(LC_ALL=C date -u -d "$a $b $c" +%a 2>/dev/null)
  [ -n "$real" ] && [ "$real" = "$weekday" ] && pass "$1: $weekday is its day's weekday" ||
    fail "$1: the day of '$2' is a ${real:-day of no calendar}"
}

# same_files PREFIX MAN LICENSE ZSH_DIR: the completions, the man page
# and the license in the unpacked tree below PREFIX are the build's, byte for
# byte, where the layout puts them (a .gz man page compared unpacked; no
# LICENSE given where the layout words it anew).
same_files() {
  local root=$1 man=$2 license=$3 zsh=$4
  cmp -s "$build/packaging/qhint.bash" "$root/share/bash-completion/completions/qhint" &&
    cmp -s "$build/packaging/qhint.fish" "$root/share/fish/vendor_completions.d/qhint.fish" &&
    cmp -s "$build/packaging/_qhint" "$root/$zsh/_qhint" && pass "the completions" ||
    fail "the completions differ from the build's"
  if [[ $man == *.gz ]]; then
    gzip -dc "$root/$man" | cmp -s - "$build/packaging/qhint.1"
  else
    cmp -s "$root/$man" "$build/packaging/qhint.1"
  fi && pass "$man" || fail "$man differs from the build's man page"
  if [ -n "$license" ]; then
    cmp -s "$root/$license" "$here/../LICENSE" && pass "$license" ||
      fail "$license is not the license"
  fi
}

test_deb() {
  package DEB "qhint_${version}_${debian_arch}.deb" || return
  local field
  for field in Package:qhint Section:utils Architecture:$debian_arch \
    Recommends:bash-completion; do
    expect "control field ${field%%:*}" "${field#*:}" \
      "$(dpkg-deb -f "$package" "${field%%:*}")"
  done
  for field in Version Maintainer Homepage Description; do
    [ -n "$(dpkg-deb -f "$package" "$field")" ] && pass "$field field" || fail "no $field field"
  done
  # The C library it needs, as dpkg-shlibdeps finds it where it can read
  # that library: on this machine.
  local depends
  depends=$(dpkg-deb -f "$package" Depends)
  if [ "${#runner[@]}" -eq 0 ]; then
    mkdir -p "$work/shlibdeps/debian"
    touch "$work/shlibdeps/debian/control"
    expect "Depends, as dpkg-shlibdeps has it" \
      "$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "$build/packaging/qhint" 2>/dev/null |
        sed 's/^shlibs:Depends=//')" "$depends"
  else
    [[ $depends =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] && pass "Depends" || fail "Depends: $depends"
  fi
  # Debian's layout: the man page gzipped, the license as the copyright
  # file beside the changelog, zsh's completion where Debian's zsh looks,
  # and lintian's overrides.
  local want=("${layout_files[@]/#/usr/}")
  want=("${want[@]/%qhint.1/qhint.1.gz}")
  want=("${want[@]/%\/LICENSE//copyright}")
  want=("${want[@]/site-functions/vendor-completions}"
    usr/share/doc/qhint/changelog.gz usr/share/lintian/overrides/qhint)
  expect "files in the .deb" "$(printf '%s\n' "${want[@]}" | LC_ALL=C sort)" \
    "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)"
  check_modes "the .deb" < <(dpkg-deb -c "$package" | awk '{ print $1, $6 }')
  # The copyright file as Debian's tools read it: its paragraphs, and the
  # license whole in the last (a line of blanks alone would end it early).
  expect "the copyright file, as Dpkg::Control reads it" \
    "Format Upstream-Name Upstream-Contact Source|Files Copyright License|License" \
    "$(perl -MDpkg::Control -e '
      my @paragraphs;
      open(my $file, "<", $ARGV[0]) or die;
      while (1) {
        my $p = Dpkg::Control->new(type => CTRL_COPYRIGHT_HEADER);
        last unless $p->parse($file, $ARGV[0]);
        push @paragraphs, join(" ", keys %$p);
        $license = $p->{License};
      }
      print join("|", @paragraphs), "\n";
      print STDERR $license;' "$build/packaging/copyright" 2>"$work/license")"
  expect "the license in the copyright file" \
    "$(sed -n '/^Permission is hereby granted/,$p' "$here/../LICENSE")" \
    "$(sed '1d; s/^ //' "$work/license")"
  expect "the copyright file's Format, Debian's machine-readable one" \
    https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/ \
    "$(sed -n 's/^Format: //p' "$build/packaging/copyright")"
  # The changelog as the package holds it and dpkg reads it: with no
  # warning (dpkg-parsechangelog only warns of a badly formed line), of
  # this package, version and maintainer, on a day of the calendar.
  dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/doc/qhint/changelog.gz |
    gzip -dc >"$work/changelog"
  expect "dpkg-parsechangelog's warnings on the changelog" "" \
    "$(dpkg-parsechangelog -l "$work/changelog" 2>&1 >/dev/null)"
  for field in Source:qhint "Version:$(dpkg-deb -f "$package" Version)" \
    "Maintainer:$(dpkg-deb -f "$package" Maintainer)"; do
    expect "the changelog's ${field%%:*}" "${field#*:}" \
      "$(dpkg-parsechangelog -l "$work/changelog" -S "${field%%:*}" 2>/dev/null)"
  done
  check_weekday "the changelog's date" "$(dpkg-parsechangelog -l "$work/changelog" -S Date 2>/dev/null)"

  # Install it into a root of its own, run it, remove it.
  local root=$work/root
  if scratch_dpkg "$root" -i "$package" >"$work/dpkg.log" 2>&1; then pass "dpkg -i"
  else fail "dpkg -i"; cat "$work/dpkg.log"; fi
  check_runs "$root/usr/bin/qhint"
  # Bound at start-up, as Debian links its programs, whatever the
  # configuration's link flags (CTest gives the test those flags) say.
  readelf --wide --dynamic "$root/usr/bin/qhint" 2>&1 |
    grep -q -E '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' &&
    pass "bound at start-up" ||
    fail "the program binds lazily (the link flags: ${QHINT_LINK_FLAGS:-none})"
  same_files "$root/usr" share/man/man1/qhint.1.gz "" share/zsh/vendor-completions
  if scratch_dpkg "$root" -r qhint >"$work/dpkg.log" 2>&1; then pass "dpkg -r"
  else fail "dpkg -r"; cat "$work/dpkg.log"; fi
  expect "files left after dpkg -r" "" "$(find "$root/usr" -type f 2>/dev/null)"
}

# lintian, Debian's own check of a package, finds nothing to report, not
# even for information; the tags that cannot be mended are overridden in
# the package itself.
test_lintian() {
  package DEB "qhint_${version}_${debian_arch}.deb" || return
  local status=0
  lintian --display-info --fail-on error,warning,info "$package" >"$work/lintian.log" 2>&1 || status=$?
  expect "lintian's report" "" \
    "$(grep -v '^running with root privileges' "$work/lintian.log")"
  [ "$status" -eq 0 ] && pass "lintian exit status" || fail "lintian exit status $status"
  # And no override hides a hardening tag: the program is hardened as
  # Debian builds its packages.
  local hiding
  hiding=$(dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/lintian/overrides/qhint |
    grep -E '^[^#]*: hardening-')
  [ -z "$hiding" ] && pass "no lintian override of a hardening tag" || fail "lintian overrides: $hiding"
}

test_rpm() {
  package RPM "qhint-$version-1.${rpm_arch}.rpm" || return
  local query
  query=$(rpm -qp --qf '%{NAME}|%{ARCH}|%{LICENSE}|%{BUILDHOST}\n' "$package")
  expect "name, machine, license and build host" \
    "qhint|$rpm_arch|MIT|reproducible" "$query"
  local tag
  for tag in SUMMARY DESCRIPTION URL PACKAGER; do
    [ -n "$(rpm -qp --qf "%{$tag}" "$package" | sed '/^(none)$/d')" ] && pass "$tag tag" ||
      fail "no $tag tag"
  done
  # The C library is required as rpm found it in the program.
  rpm -qp --requires "$package" | grep -q '^libc\.so\.6(GLIBC_2\.[0-9]*)' && pass "Requires" ||
    fail "no generated Requires on libc.so.6: $(rpm -qp --requires "$package" | paste -sd' ')"
  # Fedora's layout: the man page gzipped, the license marked as such
  # where %license puts it, and no folder of the system's.
  local want=("${layout_files[@]/#//usr/}")
  want=("${want[@]/%qhint.1/qhint.1.gz}")
  want=("${want[@]/%doc\/qhint\/LICENSE/licenses/qhint/LICENSE}" /usr/share/licenses/qhint)
  expect "files and folders in the .rpm" "$(printf '%s\n' "${want[@]}" | LC_ALL=C sort)" \
    "$(rpm -qlp "$package" | LC_ALL=C sort)"
  check_modes "the .rpm" < <(rpm -qlvp "$package" | awk '{ print $1, $NF }')
  expect "the license, marked so" "/usr/share/licenses/qhint/LICENSE" \
    "$(rpm -qp --qf '[%{FILEFLAGS:fflags}|%{FILENAMES}\n]' "$package" | sed -n 's/^l|//p')"
  # The changelog's dates as the recipe that the source tarball carries
  # writes them, and cpack gives rpmbuild: rpmbuild only warns of a
  # weekday that is not its day's, and the package holds the day alone.
  local headings heading
  headings=$(sed -n '/^%changelog$/,$s/^\* //p' "$build/packaging/qhint.spec")
  [ -n "$headings" ] && pass "entries under the recipe's %changelog" ||
    fail "no entry under the %changelog of $build/packaging/qhint.spec"
  while read -r heading; do
    check_weekday "the recipe's changelog, $heading" "$heading"
  done <<<"$headings"
  read -r _ heading <<<"$headings"
  expect "the package's changelog dated as the recipe's" \
    "$(LC_ALL=C date -u -d "$(cut -d' ' -f1-3 <<<"$heading")" +%F 2>/dev/null)" \
    "$(date -u -d "@$(rpm -qp --qf '%{CHANGELOGTIME}' "$package")" +%F)"

  mkdir "$work/x" && (cd "$work/x" && rpm2cpio "$package" | cpio -idm --quiet) ||
    fail "rpm2cpio"
  check_runs "$work/x/usr/bin/qhint"
  same_files "$work/x/usr" share/man/man1/qhint.1.gz share/licenses/qhint/LICENSE \
    share/zsh/site-functions
}

# rpmlint, with the settings of the distributions that take the package
# (packaging/rpmlint.toml), finds nothing but the missing signature: a
# release is signed when it is published, with a key that the build never
# holds.
test_rpmlint() {
  package RPM "qhint-$version-1.${rpm_arch}.rpm" || return
  rpmlint -c "$here/../packaging/rpmlint.toml" "$package" >"$work/rpmlint.log" 2>&1
  local found
  found=$(grep -E '^[^ ]+: [EW]: ' "$work/rpmlint.log")
  # rpmlint 2.4 looks for a man page by its section, not by its name, so
  # it warns of every program; the rpm test sees that the page is there.
  if [[ $(rpmlint --version) == 2.4.* ]]; then
    found=$(grep -v ': W: no-manual-page-for-binary qhint$' <<<"$found")
  fi
  expect "rpmlint's errors and warnings" "qhint.$rpm_arch: E: no-signature" "$found"
}

test_tgz() {
  # Only a tarball of the static program has the release's name.
  local name=qhint-$version-linux-$machine_name static=
  if cache_has "$build/CMakeCache.txt" QHINT_STATIC:BOOL=ON; then
    static=yes
  else
    name+=-dynamic
  fi
  package TGZ "$name.tar.gz" || return
  mkdir "$work/x" && tar -xzf "$package" -C "$work/x"
  expect "the tarball's top folder" "$name" "$(ls "$work/x")"
  local root=$work/x/$name
  expect "files in the tarball" "$(printf '%s\n' "${layout_files[@]}")" "$(list_files "$root")"
  check_modes "the tarball" < <(archive_modes "$package")
  same_files "$root" share/man/man1/qhint.1 share/doc/qhint/LICENSE share/zsh/site-functions
  # Stripped: no symbol table, nor the debugging sections of musl's
  # library.
  local sections
  sections=$(readelf --wide --sections "$root/bin/qhint" 2>&1)
  if grep -q -E '\.(symtab|debug_[a-z]*)\b' <<<"$sections"; then
    fail "bin/qhint is not stripped: $(grep -o -E '\.(symtab|debug_[a-z]*)' <<<"$sections" | paste -sd' ')"
  else
    pass "bin/qhint is stripped"
  fi
  # Built with QHINT_STATIC, the program is static: no loader, no library,
  # and it runs without the machine's C library beside the emulator.
  if [ -n "$static" ]; then
    local headers
    headers=$(readelf --wide --program-headers --dynamic "$root/bin/qhint" 2>&1)
    if grep -q -E 'INTERP|\(NEEDED\)' <<<"$headers"; then
      fail "bin/qhint is not static: $(grep -E 'INTERP|NEEDED' <<<"$headers" | paste -sd' ')"
    else
      pass "bin/qhint is static"
    fi
    # Linked against musl where the machine has it: nothing of glibc, whose
    # static programs name it dozens of times; and small, at most 64 KiB on
    # every machine.
    if grep -q '^QHINT_MUSL:STRING=.' "$build/CMakeCache.txt"; then
      if LC_ALL=C grep -q -a -E 'glibc|GNU C Library' "$root/bin/qhint"; then
        fail "bin/qhint holds glibc, not musl"
      else
        pass "bin/qhint holds nothing of glibc"
      fi
      local size
      size=$(stat -c %s "$root/bin/qhint")
      if [ "$size" -gt 65536 ]; then
        fail "bin/qhint is $size bytes, over 64 KiB"
      else
        pass "bin/qhint is $size bytes, at most 64 KiB"
      fi
    fi
    check_runs "$root/bin/qhint" "${runner[@]:0:1}"
  else
    check_runs "$root/bin/qhint"
  fi
}

run_group "$group"
