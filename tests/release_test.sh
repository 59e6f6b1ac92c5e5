#!/usr/bin/env bash
# What the release files hold, as their users meet them: the files of
# the release, their checksums and the .debs' lint; the source
# tarball built outside git and by rpmbuild -ta, the signatures of
# SHA256SUMS and of the tarball, the Authenticode signatures of the
# Windows files, both MSIs under wine, the winget and Scoop manifests,
# the Arch package that the release's PKGBUILD builds, and what the
# packages say of themselves, as their systems' tools read it.
# RELEASE is what tests/dist_test.sh keeps: dist/ of its first clone
# (signed, with the manifests), key.asc, the signing key's public half,
# codesign/cert.pem and key.pem, the code signing certificate and its key,
# and url, where the manifests say the files are.
#
#   release_test.sh GROUP SOURCE RELEASE
#   release_test.sh --groups PLATFORM
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"

groups='
source       posix  git cmake make g++
source-build posix  git rpmbuild cmake make g++ dpkg-deb
signature    posix  gpg cmake
authenticode posix  osslsigncode openssl cmake unzip msiextract i686-w64-mingw32-g++ wixl msibuild faketime zip
installers   posix  wine wineserver wixl msibuild msiinfo faketime cmake
manifests    posix  python3 msiinfo unzip
arch         posix  makepkg pacman bsdtar fakeroot gpg cmake make g++
metadata     posix  dpkg-deb dpkg-gencontrol dpkg readelf msiinfo
files        posix  sha256sum shasum lintian dpkg-deb rpm2cpio cpio
'
answer_groups "$@"
usage_unless 3 3 "$@"
group=$1
source=$2
dist=$3/dist
version=${QHINT_VERSION:?the version of the project, which CTest gives the test}
# The machine that builds, the one whose programs run here unemulated
# (cmake/machines.txt): its names, and its preset.
source "$here/machines.sh"
read -r host_debian host_rpm host_uname _ < <(machine_rows | awk '$6 == "-"')
host_preset=linux-$host_debian
if [ ! -f "$dist/SHA256SUMS" ]; then
  echo "FAIL: no release files in $dist (tests/dist_test.sh keeps them)"
  exit 1
fi

# The screen of qhint lst, from the expected screens; Windows ends its
# lines in CR LF.
lst=$here/expected/lst.txt

# unpack_source: the source tarball unpacked in $work/src, its top folder
# in $top; fails the group when it cannot be.
unpack_source() {
  tarball=$dist/qhint-$version.tar.gz top=$work/src/qhint-$version
  mkdir "$work/src"
  tar -xzf "$tarball" -C "$work/src" || { fail "cannot unpack $tarball"; return 1; }
}

# From the unpacked tarball, with no repository around it: its one top
# folder, the commit's date in it, the README's quick start, and the
# completion folder option.
test_source() {
  local tarball top
  unpack_source || return
  [ "$(ls -A "$work/src")" = "qhint-$version" ] && pass "one top folder, qhint-$version" ||
    fail "the tarball's top folders: $(ls -A "$work/src")"
  [ -f "$top/qhint.spec" ] && pass "qhint.spec at the top" || fail "no qhint.spec at the tarball's top"
  [ ! -e "$top/.git" ] && ! git -C "$top" rev-parse 2>/dev/null && pass "no git repository around the unpacked tarball" ||
    fail "the unpacked tarball is in a git repository"
  local committed
  committed=$(git -C "$source" log -1 --format=%ct)
  grep -q -x "set(QHINT_ARCHIVED_SOURCE_DATE_EPOCH \"$committed\")" "$top/cmake/SourceDate.cmake" &&
    pass "the commit's date in the tarball" || fail "the tarball does not carry the commit's date, $committed"
  # The files of the commit, no more and no fewer.
  diff <(git -C "$source" ls-files | LC_ALL=C sort) \
    <(cd "$top" && find . -type f ! -name qhint.spec | sed 's|^\./||' | LC_ALL=C sort) \
    >"$work/files.diff" && pass "the tarball holds the commit's files" || fail "the tarball's files are not the commit's: $(cat "$work/files.diff")"

  (cd "$top" && cmake --preset release && cmake --build --preset release &&
    build/release/qhint lst >"$work/lst.out") >"$work/quick.log" 2>&1 &&
    cmp -s "$work/lst.out" "$lst" && pass "the quick start in the unpacked tarball" ||
    { fail "the quick start in the unpacked tarball"; tail -20 "$work/quick.log"; }
  # Where Debian's zsh looks, below /usr.
  local stage=$work/stage
  (cd "$top" && cmake -B build/release -DQHINT_ZSH_COMPLETION_DIR=share/zsh/vendor-completions &&
    DESTDIR=$stage cmake --install build/release --prefix /usr) >"$work/install.log" 2>&1 &&
    [ -f "$stage/usr/share/zsh/vendor-completions/_qhint" ] &&
    [ ! -e "$stage/usr/share/zsh/site-functions" ] &&
    [ -f "$stage/usr/share/bash-completion/completions/qhint" ] && pass "QHINT_ZSH_COMPLETION_DIR=share/zsh/vendor-completions" ||
    { fail "QHINT_ZSH_COMPLETION_DIR=share/zsh/vendor-completions"; tail -20 "$work/install.log"; }
}

# What takes building in full from the unpacked tarball: CONTRIBUTING.md's test
# command, the .deb, .rpm and tarball of the release made again from it,
# and rpmbuild -ta.
test_source-build() {
  local tarball top
  unpack_source || return
  (cd "$top" && cmake --workflow --preset test) >"$work/test.log" 2>&1 && pass "the test workflow in the unpacked tarball" ||
    { fail "the test workflow in the unpacked tarball"; tail -30 "$work/test.log"; }

  # The release's packages for this machine, made again from the tarball:
  # the same bytes, so the date came with it.
  (cd "$top" && umask 022 && cmake -DSOURCE="$top" -DBUILD="$top/build/dist" \
    -DOUT="$work/again" -DPRESETS="$host_preset" \
    "-DMAINTAINER=Qhint developers <qhint@example.org>" \
    -DHOMEPAGE=https://example.org/qhint -P packaging/dist.cmake) \
    >"$work/again.log" 2>&1 || { fail "this machine's packages from the tarball"; tail -20 "$work/again.log"; }
  local package
  for package in "qhint_${version}_$host_debian.deb" "qhint-$version-1.$host_rpm.rpm" \
    "qhint-$version-linux-$host_uname.tar.gz"; do
    cmp -s "$work/again/$package" "$dist/$package" && pass "$package from the tarball is the release's" ||
      fail "$package from the tarball differs from the release's"
  done

  # rpmbuild -ta, with Debian's rpm, which knows none of the packages that
  # the recipe's BuildRequires name (they are dpkg's here): --nodeps.
  rpmbuild -ta --nodeps --define "_topdir $work/rpmbuild" "$tarball" \
    >"$work/rpmbuild.log" 2>&1 || { fail "rpmbuild -ta"; tail -30 "$work/rpmbuild.log"; return; }
  local rpm
  rpm=$(echo "$work"/rpmbuild/RPMS/*/qhint-"$version"-1.*.rpm)
  local listed
  listed=$(rpm -qlp "$rpm" 2>/dev/null)
  for file in /usr/bin/qhint /usr/share/man/man1/qhint.1.gz \
    /usr/share/bash-completion/completions/qhint /usr/share/zsh/site-functions/_qhint \
    /usr/share/fish/vendor_completions.d/qhint.fish /usr/share/licenses/qhint/LICENSE; do
    grep -q -x -F "$file" <<<"$listed" && pass "rpmbuild -ta: $file" || fail "rpmbuild -ta: no $file in $rpm"
  done
  mkdir "$work/rpm-x"
  (cd "$work/rpm-x" && rpm2cpio "$rpm" | cpio -idm --quiet) &&
    "$work/rpm-x/usr/bin/qhint" lst | cmp -s - "$lst" && pass "the qhint of rpmbuild -ta's package shows the list" ||
    fail "the qhint of rpmbuild -ta's package does not show the list"
}

# The signature verifies with the key's public half, and fails for a
# SHA256SUMS changed by one byte; a key that the keyring lacks, one whose
# secret half it lacks (the release key, imported from key.asc), or a gpg
# that is missing, stops the dist before anything is built, saying so,
# and leaves dist/ as it was.
test_signature() {
  export GNUPGHOME=$work/gnupg
  mkdir -m 700 "$GNUPGHOME"
  local release=${dist%/dist}
  gpg --batch --import "$release/key.asc" 2>/dev/null || { fail "cannot import key.asc"; return; }
  gpg --batch --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>"$work/verify.log" && pass "gpg --verify SHA256SUMS.asc" ||
    fail "gpg --verify SHA256SUMS.asc: $(cat "$work/verify.log")"
  head -c 1 "$dist/SHA256SUMS" | tr '0-9a-f' '1-9a-f0' >"$work/SHA256SUMS"
  tail -c +2 "$dist/SHA256SUMS" >>"$work/SHA256SUMS"
  ! gpg --batch --verify "$dist/SHA256SUMS.asc" "$work/SHA256SUMS" 2>/dev/null && pass "the signature refuses a changed SHA256SUMS" ||
    fail "the signature verifies a changed SHA256SUMS"
  grep -q -- '-----BEGIN PGP SIGNATURE-----' "$dist/SHA256SUMS.asc" && pass "SHA256SUMS.asc is ASCII-armoured" ||
    fail "SHA256SUMS.asc is not ASCII-armoured"
  # The source tarball's own, as uscan and makepkg check it.
  local tarball=$dist/qhint-$version.tar.gz
  gpg --batch --verify "$tarball.asc" "$tarball" 2>"$work/verify.log" && pass "gpg --verify the tarball's signature" ||
    fail "gpg --verify qhint-$version.tar.gz.asc: $(cat "$work/verify.log")"
  cp "$tarball" "$work/changed.tar.gz" && printf X | dd of="$work/changed.tar.gz" bs=1 seek=100 conv=notrunc 2>/dev/null
  ! cmp -s "$tarball" "$work/changed.tar.gz" && ! gpg --batch --verify "$tarball.asc" "$work/changed.tar.gz" 2>/dev/null &&
    pass "the tarball's signature refuses a changed tarball" || fail "the tarball's signature verifies a changed tarball"

  # The same dist script with a key this keyring lacks, with one of which
  # it holds the public half alone, then without gpg on the PATH: each
  # stops at once, names the problem, and dist/ keeps what it held.
  local public
  public=$(gpg --batch --with-colons --list-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
  [ -n "$public" ] || { fail "no key in key.asc"; return; }
  local out=$work/out cmake
  cmake=$(command -v cmake)
  mkdir -p "$work/nogpg" "$out"
  ln -s "$cmake" "$work/nogpg/cmake"
  local case key path expected
  while IFS='|' read -r case key path expected; do
    echo kept >"$out/SHA256SUMS"
    env PATH="$path" "$cmake" -DSOURCE="$source" -DBUILD="$work/build" -DOUT="$out" \
      -DPRESETS="$host_preset" -DSIGNING_KEY="$key" \
      -P "$source/packaging/dist.cmake" >"$work/$case.log" 2>&1
    local status=$?
    # CMake wraps its messages.
    [ "$status" -ne 0 ] && tr -s ' \n' '  ' <"$work/$case.log" | grep -q -F "$expected" && pass "$case: stops, saying so" ||
      fail "$case: status $status, and not '$expected': $(cat "$work/$case.log")"
    [ "$(ls "$out")" = SHA256SUMS ] && [ "$(cat "$out/SHA256SUMS")" = kept ] &&
      [ ! -e "$work/build/dist-$host_preset" ] && pass "$case: dist/ and the build left as they were" ||
      fail "$case: dist/ or the build changed"
  done <<CASES
key not in the keyring|0123456789ABCDEF0123456789ABCDEF01234567|$PATH|which is no secret key of the keyring in GNUPGHOME, $GNUPGHOME
key whose secret half is not in the keyring|$public|$PATH|$public, which is no secret key of the keyring in GNUPGHOME
no gpg|0123456789ABCDEF0123456789ABCDEF01234567|$work/nogpg|gpg is not installed
CASES
  gpgconf --kill gpg-agent 2>/dev/null
}

# Each Windows program, in its zip and in its MSI, and each MSI verify with
# the release's certificate, and fail with one byte changed (of a text
# that the signature covers: the suite's name). A key that is not the
# certificate's, or a file that is missing, stops the dist before anything
# is built, naming the problem, and leaves dist/ as it was; so does the
# configure. Without a certificate (and a gpg key) the dist says the
# Windows files (and the release) are unsigned.
test_authenticode() {
  local release=${dist%/dist}
  local cert=$release/codesign/cert.pem key=$release/codesign/key.pem
  [ -f "$cert" ] || { fail "no certificate in $release/codesign"; return; }
  local bits signed=()
  for bits in 64 32; do
    mkdir -p "$work/zip" "$work/msi-$bits"
    (cd "$work/zip" && unzip -q "$dist/qhint-$version-win$bits.zip") &&
      msiextract -C "$work/msi-$bits" "$dist/qhint-$version-win$bits.msi" >/dev/null ||
      fail "cannot unpack the win$bits zip or MSI"
    # Where the installer puts it, as msiextract names the folder.
    signed+=("$work/zip/qhint-$version-win$bits/qhint.exe"
      "$(find "$work/msi-$bits" -name qhint.exe | head -n 1)" "$dist/qhint-$version-win$bits.msi")
  done
  local file name offset digests
  for file in "${signed[@]}"; do
    name=${file#"$work"/}
    name=${name#"$dist"/}
    osslsigncode verify -CAfile "$cert" -in "$file" >"$work/verify.log" 2>&1 &&
      pass "$name: osslsigncode verify" || fail "$name: osslsigncode verify: $(tail -3 "$work/verify.log")"
    # The digest as Windows wants it: SHA-256, of the file and of the
    # signer's attributes, as osslsigncode reads them from the signature.
    digests=$(sed -n 's/^Message digest algorithm *: *//p' "$work/verify.log" | sort -u)
    [ "$digests" = SHA256 ] && pass "$name: the signature's digests are SHA-256" ||
      fail "$name: the signature's digests: ${digests//$'\n'/ }"
    offset=$(grep -a -b -o -m 1 Quandrel "$file" | head -n 1 | cut -d: -f1)
    cp "$file" "$work/changed" && printf X | dd of="$work/changed" bs=1 seek="${offset:-0}" conv=notrunc 2>/dev/null
    ! cmp -s "$file" "$work/changed" && ! osslsigncode verify -CAfile "$cert" -in "$work/changed" >/dev/null 2>&1 &&
      pass "$name: a byte changed fails the signature" || fail "$name: verifies with a byte changed"
  done

  # Another certificate's key, and files missing: the dist script, then
  # the configure.
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj '/CN=another' \
    -keyout "$work/other-key.pem" -out "$work/other-cert.pem" >/dev/null 2>&1 ||
    { fail "openssl cannot make a certificate"; return; }
  local out=$work/out case given_cert given_key expected status
  mkdir -p "$out"
  while IFS='|' read -r case given_cert given_key expected; do
    echo kept >"$out/SHA256SUMS"
    cmake -DSOURCE="$source" -DBUILD="$work/build" -DOUT="$out" -DPRESETS=windows32 \
      -DCODESIGN_CERT="$given_cert" -DCODESIGN_KEY="$given_key" \
      -P "$source/packaging/dist.cmake" >"$work/$case.log" 2>&1
    status=$?
    [ "$status" -ne 0 ] && tr -s ' \n' '  ' <"$work/$case.log" | grep -q -F "$expected" && pass "$case: stops, saying so" ||
      fail "$case: status $status, and not '$expected': $(cat "$work/$case.log")"
    [ "$(ls "$out")" = SHA256SUMS ] && [ "$(cat "$out/SHA256SUMS")" = kept ] &&
      [ ! -e "$work/build/dist-windows32" ] && pass "$case: dist/ and the build left as they were" ||
      fail "$case: dist/ or the build changed"
    (cd "$source" && cmake --preset dist -B "$work/configure" -DQHINT_CODESIGN_CERT="$given_cert" \
      -DQHINT_CODESIGN_KEY="$given_key") >"$work/$case.configure.log" 2>&1
    status=$?
    [ "$status" -ne 0 ] && tr -s ' \n' '  ' <"$work/$case.configure.log" | grep -q -F "$expected" &&
      pass "$case: the configure stops, saying so" ||
      fail "$case: the configure: status $status, and not '$expected': $(tail -20 "$work/$case.configure.log")"
    rm -rf "$work/configure"
  done <<CASES
another certificate's key|$cert|$work/other-key.pem|$work/other-key.pem, which is not the private key of the certificate QHINT_CODESIGN_CERT, $cert
no certificate file|$work/missing.pem|$key|QHINT_CODESIGN_CERT is $work/missing.pem, which is no file
no key file|$cert|$work/missing.pem|QHINT_CODESIGN_KEY is $work/missing.pem, which is no file
a key for a certificate|$key|$key|QHINT_CODESIGN_CERT is $key, which is no PEM certificate
CASES

  cmake -DSOURCE="$source" -DBUILD="$work/build" -DOUT="$work/unsigned" -DPRESETS=windows32 \
    -P "$source/packaging/dist.cmake" >"$work/unsigned.log" 2>&1 ||
    fail "an unsigned dist: $(tail -5 "$work/unsigned.log")"
  local said
  for said in 'the release is unsigned' 'the Windows programs and installers are unsigned'; do
    tr -s ' \n' '  ' <"$work/unsigned.log" | grep -q -F "$said" && pass "an unsigned dist says $said" ||
      fail "an unsigned dist does not say $said"
  done
}

# reg_value PREFIX VIEW KEY VALUE: the value as reg query prints it.
reg_value() {
  WINEPREFIX=$1 wine reg query "$3" /v "$4" "$2" 2>/dev/null |
    tr -d '\r' | awk -v name="$4" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}

environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# installer_case NAME BITS: one case in a fresh WINEPREFIX, its failures
# written to $work/NAME.out. install: a quiet install, a new cmd /c qhint
# lst by PATH, then removal. upgrade: a lower version first, then this
# one: one Qhint, the newer.
installer_case() {
  local name=$1 bits=$2
  local msi=$dist/qhint-$version-win$bits.msi
  local prefix folder
  prefix=$(mktemp -d -p "$work" "wine-$name.XXXX")
  export WINEPREFIX=$prefix WINEDEBUG=-all
  bash "$here/wine_server.sh" start wine wineserver
  # shellcheck disable=SC1003 # a Windows folder, ended by its backslash
  if [ "$bits" = 64 ]; then folder='C:\Program Files\Qhint\'; else folder='C:\Program Files (x86)\Qhint\'; fi
  local unix=$prefix/drive_c/${folder#C:\\}
  unix=${unix//\\//}
  # Debian's wine is the 32-bit loader: the 64-bit view of the registry
  # needs /reg:64.
  local path_before
  path_before=$(reg_value "$prefix" /reg:64 "$environment" PATH)
  case $name in
    install-*)
      wine msiexec /i "$msi" /qn || echo "FAIL: $name: msiexec /i: $?"
      for file in qhint.exe README.txt LICENSE.txt; do
        [ -f "$unix/$file" ] || echo "FAIL: $name: no $folder$file"
      done
      # The guide it installs names the folder it is in.
      local named=${folder#C:\\}
      tr -d '\r' <"$unix/README.txt" | tr -s ' \n' '  ' | grep -q -F "${named%\\}" ||
        echo "FAIL: $name: README.txt does not name the folder ${named%\\}"
      [ "$(reg_value "$prefix" /reg:64 "$environment" PATH)" = "$folder;$path_before" ] ||
        echo "FAIL: $name: PATH is $(reg_value "$prefix" /reg:64 "$environment" PATH)"
      wine cmd /c qhint lst | cmp -s - <(sed 's/$/\r/' "$lst") ||
        echo "FAIL: $name: cmd /c qhint lst does not show the list"
      wine msiexec /x "$msi" /qn || echo "FAIL: $name: msiexec /x: $?"
      [ ! -e "$unix" ] || echo "FAIL: $name: left behind: $(find "$unix")"
      [ "$(reg_value "$prefix" /reg:64 "$environment" PATH)" = "$path_before" ] ||
        echo "FAIL: $name: PATH after removal: $(reg_value "$prefix" /reg:64 "$environment" PATH)"
      ;;
    upgrade-*)
      SOURCE_DATE_EPOCH=0 cmake -DZIP="$dist/qhint-$version-win$bits.zip" \
        -DMSI="$work/old-$bits.msi" -DVERSION=0.9.0 -DBITS="$bits" \
        -P "$source/packaging/msi.cmake" >/dev/null || echo "FAIL: $name: no 0.9.0 MSI"
      wine msiexec /i "$work/old-$bits.msi" /qn || echo "FAIL: $name: msiexec /i 0.9.0: $?"
      wine msiexec /i "$msi" /qn || echo "FAIL: $name: msiexec /i $version: $?"
      local entries
      # A 32-bit installer lists itself in the 32-bit view.
      entries=$(WINEPREFIX=$prefix wine reg query "$uninstall" /s "/reg:$bits" 2>/dev/null |
        tr -d '\r' | awk '$1 == "DisplayName" && $3 == "Qhint" { n++ }
          $1 == "DisplayVersion" { v = v " " $3 } END { print n + 0 v }')
      [ "$entries" = "1 $version" ] ||
        echo "FAIL: $name: installed programs named Qhint, and the versions: $entries"
      [ "$(reg_value "$prefix" /reg:64 "$environment" PATH)" = "$folder;$path_before" ] ||
        echo "FAIL: $name: PATH is $(reg_value "$prefix" /reg:64 "$environment" PATH)"
      ;;
  esac
  bash "$here/wine_server.sh" stop wine wineserver
}

# Four cases, each in its own prefix, at the same time. Then the package
# code, by which Windows Installer takes two packages for the same bytes:
# the MSI of the release's 64-bit zip made twice by packaging/msi.cmake,
# the same bytes and code; and once with the MSI's summary comment
# changed, another code.
test_installers() {
  local name
  for name in install-64 install-32 upgrade-64 upgrade-32; do
    installer_case "$name" "${name#*-}" >"$work/$name.out" 2>&1 &
  done
  wait
  for name in install-64 install-32 upgrade-64 upgrade-32; do
    if grep -q '^FAIL' "$work/$name.out"; then
      failed=$((failed + $(grep -c '^FAIL' "$work/$name.out")))
      grep '^FAIL' "$work/$name.out"
    else
      pass "the installer case $name"
    fi
  done

  local msis=$work/msis code
  mkdir -p "$msis/other"
  cp "$source/packaging/msi.cmake" "$msis/other/"
  sed 's/Comments="[^"]*"/Comments="Another comment"/' "$source/packaging/qhint.wxs" >"$msis/other/qhint.wxs"
  package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
  for code in same again other; do
    local script=$source/packaging/msi.cmake
    [ "$code" = other ] && script=$msis/other/msi.cmake
    env SOURCE_DATE_EPOCH=1767225600 TZ=UTC cmake -DZIP="$dist/qhint-$version-win64.zip" -DMSI="$msis/$code.msi" \
      -DVERSION="$version" -DBITS=64 -P "$script" >"$msis/$code.log" 2>&1 ||
      { fail "msi.cmake ($code): $(tail -5 "$msis/$code.log")"; return; }
  done
  cmp -s "$msis/same.msi" "$msis/again.msi" && [ -n "$(package_code "$msis/same.msi")" ] &&
    [ "$(package_code "$msis/same.msi")" = "$(package_code "$msis/again.msi")" ] &&
    pass "the same MSI twice: the same bytes, the same package code" ||
    fail "the same MSI twice: other bytes, or codes $(package_code "$msis/same.msi") and $(package_code "$msis/again.msi")"
  ! cmp -s "$msis/same.msi" "$msis/other.msi" && [ -n "$(package_code "$msis/other.msi")" ] &&
    [ "$(package_code "$msis/same.msi")" != "$(package_code "$msis/other.msi")" ] &&
    pass "an MSI of other bytes, of the same version: another package code" ||
    fail "an MSI of other bytes has the package code $(package_code "$msis/other.msi") of the first"
}

# Every field that each format requires, every URL a file of this release
# at the release's URL (given to the dist with a trailing slash: no // in
# any manifest), every hash that file's, each architecture its own file,
# the product codes those of the MSIs, winget's scope the one each MSI
# installs for (ALLUSERS=1: the machine), and Scoop's paths those in the
# zips: tests/check_manifests.py checks them, from what this reads of the
# MSIs and the zips.
test_manifests() {
  local url
  url=$(cat "${dist%/dist}/url")
  local code
  for bits in 64 32; do
    code=$(msiinfo export "$dist/qhint-$version-win$bits.msi" Property | tr -d '\r' |
      awk '$1 == "ProductCode" { print $2 }')
    echo "$bits $code" >>"$work/codes"
    msiinfo export "$dist/qhint-$version-win$bits.msi" Property | tr -d '\r' |
      awk -v bits="$bits" '$1 == "ALLUSERS" && $2 == 1 { machine = 1 }
        END { print bits, (machine ? "machine" : "user") }' >>"$work/scopes"
    unzip -Z1 "$dist/qhint-$version-win$bits.zip" >"$work/zip-$bits.list"
  done
  python3 "$here/check_manifests.py" "$dist" "$url" "$version" "$work" >"$work/manifests.out" 2>&1
  if [ "$(tail -n 1 "$work/manifests.out")" = 0 ]; then
    pass "the manifests"
  else
    cat "$work/manifests.out"
    fail "the manifests"
  fi
}

# The PKGBUILD: the tarball at the release's address, its sha256sum, its
# signature by the release's key. makepkg builds it beside the tarball,
# tests and all, as an ordinary user whose shell is nologin, as a build
# user's is (nobody, where this runs as root: makepkg refuses root), with
# flags of a makepkg.conf of the test's own, which the program shows it
# was built with; pacman -U installs it into an empty root, where pacman
# -Qkk finds no file altered, the license is where Arch keeps licenses
# and nowhere in /usr/share/doc, and its qhint shows the list. What
# makepkg reads of the recipe: the architectures of the machines' table,
# each of which makepkg accepts, the checkdepends of the tests' tools'
# table, the depends the program's libraries', and check()'s jobs those
# that MAKEFLAGS gives make.
test_arch() {
  local release=${dist%/dist}
  local tarball=qhint-$version.tar.gz url fingerprint
  url=$(cat "$release/url")
  export GNUPGHOME=$work/gnupg
  mkdir -m 700 "$GNUPGHOME"
  fingerprint=$(gpg --batch --with-colons --show-keys "$release/key.asc" 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }')
  [ -f "$dist/arch/PKGBUILD" ] || { fail "no arch/PKGBUILD in the release"; return; }
  local recipe
  # shellcheck disable=SC1091,SC2154 # the PKGBUILD's arrays
  recipe=$(source "$dist/arch/PKGBUILD" && printf '%s\n' "$pkgname $pkgver" "${source[@]}" \
    "${sha256sums[@]}" "${validpgpkeys[@]}")
  local wanted
  wanted=$(printf '%s\n' "qhint $version" "$url/$tarball" "$url/$tarball.asc" \
    "$(sha256sum <"$dist/$tarball" | cut -d' ' -f1)" SKIP "$fingerprint")
  [ "$recipe" = "$wanted" ] && pass "PKGBUILD: the release's tarball, its sha256sum and its key" ||
    fail "PKGBUILD: $(diff <(echo "$wanted") <(echo "$recipe"))"

  # RELEASING.md's recipe for Debian, line by line as written, as the
  # build user, in a folder of its own: but that apt-get only works out
  # its install (-s), BASE and HOMEPAGE are folders here that hold the
  # release's arch/PKGBUILD and its key as the releaser publishes it
  # (qhint-release-key.asc), and makepkg takes its settings from the
  # folder's makepkg.conf (MAKEPKG_CONF) and the release's tarball and
  # signature from its SRCDEST, for the address they are downloaded from
  # is the release's example one. The release's files are copied: the
  # build user may not read the release's folder (below root's home, say).
  local dir=$work/arch
  mkdir -p "$dir/gnupg" "$dir/base/arch" "$dir/home" "$dir/sources" && chmod 700 "$dir/gnupg" &&
    cp "$dist/arch/PKGBUILD" "$dir/base/arch/" && cp "$release/key.asc" "$dir/home/qhint-release-key.asc" &&
    cp "$dist/$tarball" "$dist/$tarball.asc" "$dir/sources/" ||
    { fail "cannot copy the recipe"; return; }
  local lines line
  lines=$(packagers_recipe "$source/RELEASING.md" "^On Debian, as the release's own test builds it")
  [ -n "$lines" ] || { fail "RELEASING.md: no Arch recipe for Debian under ## For packagers"; return; }
  {
    echo 'set -ex'
    while IFS= read -r line; do
      line=${line//BASE/file://$dir/base}
      line=${line//HOMEPAGE/file://$dir/home}
      case $line in
        "apt-get install "*) line="apt-get -s ${line#apt-get }" ;;
      esac
      printf '%s\n' "$line"
    done <<<"$lines"
  } >"$dir/recipe.sh"
  # The system's makepkg.conf, and flags that the program keeps a trace
  # of: the compiler's options recorded in it, not stripped, and a build
  # ID that only the link flags give. No -g (makepkg's debug option) and
  # -O1, which no build type of CMake's gives.
  local build_id
  build_id=71686e74$(sha256sum <<<"$version" | cut -c1-24)
  { cat /etc/makepkg.conf &&
    printf '%s\n' 'CXXFLAGS="-O1 -pipe -frecord-gcc-switches"' \
      "LDFLAGS=\"-Wl,--build-id=0x$build_id\"" "MAKEFLAGS=\"-j$(bash "$here/jobs.sh")\"" \
      'OPTIONS+=(!strip !debug)' "SRCDEST=\"$dir/sources\""; } >"$dir/makepkg.conf"
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work" && chown -R nobody "$dir"
    as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  fi
  local clean=("${as[@]}" env -i HOME="$dir" PATH=/usr/local/bin:/usr/bin:/bin GNUPGHOME="$dir/gnupg"
    MAKEPKG_CONF="$dir/makepkg.conf")
  # First what the recipe says, read from the release's copy, before the
  # long part, the build: a fault there shows without it.
  #
  # Each tool's Arch package (tests/tools.txt) but those that makepkg
  # builds with already and those that Arch has none of.
  local srcinfo wanted_checks
  srcinfo=$("${clean[@]}" bash -c 'cd "$1" && makepkg --printsrcinfo' - "$dir/base/arch" 2>&1)
  wanted_checks=$(grep -v '^#' "$here/tools.txt" | awk '$3 !~ /^(base-devel|makedepends|none)$/ { print $3 }' | sort -u)
  [ "$(sed -n 's/^\tcheckdepends = //p' <<<"$srcinfo" | sort)" = "$wanted_checks" ] &&
    pass "checkdepends: the Arch packages of the tests' tools" ||
    fail "checkdepends: $(sed -n 's/^\tcheckdepends = //p' <<<"$srcinfo" | paste -sd' '), the tools': ${wanted_checks//$'\n'/ }"

  # makepkg on each Linux machine of the table, as its CARCH: it takes
  # the recipe for those that Arch has a name of, and refuses it on the
  # others (named as uname -m names them).
  local name uname carch accepted
  while read -r _ kind _ _ _ uname _ _ _ _ _ name _; do
    [ "$kind" = linux ] || continue
    carch=$name accepted=yes
    [ "$name" = - ] && carch=$uname accepted=no
    sed "s/^CARCH=.*/CARCH=\"$carch\"/" "$dir/makepkg.conf" >"$work/arch-$carch.conf"
    if "${clean[@]}" bash -c 'cd "$1" && makepkg --config "$2" --verifysource --skippgpcheck -d -f' - "$dir/base/arch" \
      "$work/arch-$carch.conf" >"$work/arch-$carch.log" 2>&1; then
      [ "$accepted" = yes ] && pass "makepkg takes the recipe on $carch" ||
        fail "makepkg takes the recipe on $carch, which the table gives no Arch name"
    elif grep -q "is not available for the '$carch' architecture" "$work/arch-$carch.log"; then
      [ "$accepted" = no ] && pass "makepkg refuses the recipe on $carch, which Arch has no port to" ||
        fail "makepkg refuses the recipe on $carch"
    else
      fail "makepkg --verifysource on $carch: $(tail -3 "$work/arch-$carch.log")"
    fi
  done < <(target_rows)

  # check(): its ctest runs as many tests at once as MAKEFLAGS has make
  # run jobs: a -j's count in each of make's forms, one without it, and
  # the cores for make's -j without a count.
  local flags jobs ran
  while IFS='|' read -r flags jobs; do
    [ "$jobs" = cores ] && jobs=$(nproc)
    # shellcheck disable=SC1091,SC2317 # the release's recipe, and the ctest it calls
    ran=$(source "$dist/arch/PKGBUILD" && ctest() { printf '%s\n' "$@"; } &&
      MAKEFLAGS=$flags check | sed -n '/^--parallel$/{n;p}')
    [ "$ran" = "$jobs" ] && pass "check() with MAKEFLAGS='$flags': $jobs at once" ||
      fail "check() with MAKEFLAGS='$flags': ${ran:-no count} at once, where make runs $jobs"
  done <<'CASES'
|1
-k|1
-j3|3
-j 5|5
--jobs=4|4
--jobs 6|6
-k -j7|7
-j|cores
-k -j|cores
CASES

  "${clean[@]}" bash -c 'cd "$1" && bash recipe.sh' - "$dir" >"$work/makepkg.log" 2>&1 &&
    pass "RELEASING.md's Arch recipe for Debian, line by line: makepkg, with the tests" ||
    { fail "RELEASING.md's Arch recipe for Debian (its tail follows)"; tail -40 "$work/makepkg.log"; return; }
  # Where the recipe made the package.
  dir=$dir/qhint
  grep -q 'tests passed, 0 tests failed out of [1-9]' <(sed -n '/Starting check()/,$p' "$work/makepkg.log") &&
    pass "check() ran the tests" || fail "check() ran no tests"
  grep -q "$tarball ... Passed" <(sed -n '/Verifying source file signatures/,$p' "$work/makepkg.log") &&
    pass "makepkg checked the tarball's signature" || fail "makepkg did not check the tarball's signature"

  local program=$dir/pkg/qhint/usr/bin/qhint recorded
  [ "$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')" = "$build_id" ] &&
    pass "makepkg.conf's LDFLAGS linked the program" || fail "the program was not linked with makepkg.conf's LDFLAGS"
  recorded=$(readelf -p .GCC.command.line "$program" 2>/dev/null | grep -o -E ' -(O[^ ]*|g[^ ]*)' | sort -u)
  [ "$recorded" = " -O1" ] && pass "makepkg.conf's CXXFLAGS compiled the program, no build type's flags after them" ||
    fail "the program's compiles had other options than makepkg.conf's: ${recorded//$'\n'/}"

  # The programs' libraries, and the Arch package that holds each: the C
  # library's, glibc; C++'s run-time, gcc-libs.
  local library wanted_depends=() depends
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case $library in
      libc.so.* | libm.so.* | ld-linux*) wanted_depends+=(glibc) ;;
      libstdc++.so.* | libgcc_s.so.*) wanted_depends+=(gcc-libs) ;;
      *) wanted_depends+=("$library (no package known)") ;;
    esac
  done
  depends=$(bsdtar -xOf "$dir"/qhint-"$version"-1-*.pkg.tar.* .PKGINFO | sed -n 's/^depend = //p' | sort -u)
  [ "$depends" = "$(printf '%s\n' "${wanted_depends[@]}" | sort -u)" ] &&
    pass "the package depends on the packages of its program's libraries: ${depends//$'\n'/ }" ||
    fail "the package depends on ${depends//$'\n'/ }, its program's libraries on ${wanted_depends[*]}"

  local root=$work/root package
  package=$(echo "$dir"/qhint-"$version"-1-*.pkg.tar.*)
  mkdir -p "$root/var/lib/pacman"
  # pacman's settings but the check of free space (CheckSpace), which reads
  # the mounts in /etc/mtab, which a minimal root (debootstrap's) lacks.
  printf '[options]\nArchitecture = auto\n' >"$work/pacman.conf"
  local pacman=(pacman --config "$work/pacman.conf" --root "$root" --dbpath "$root/var/lib/pacman" --noconfirm)
  "${pacman[@]}" -U -dd "$package" >"$work/pacman.log" 2>&1 && pass "pacman -U into an empty root" ||
    { fail "pacman -U: $(tail -5 "$work/pacman.log")"; return; }
  "${pacman[@]}" -Qkk qhint >"$work/qkk.log" 2>&1 && grep -q ' 0 altered files' "$work/qkk.log" &&
    pass "pacman -Qkk: no file altered" || fail "pacman -Qkk: $(cat "$work/qkk.log")"
  local listed
  # Below the root, as pacman names them.
  listed=$("${pacman[@]}" -Qlq qhint)
  listed=${listed//"$root"/}
  grep -q -x -F /usr/share/licenses/qhint/LICENSE <<<"$listed" && ! grep -q '^/usr/share/doc' <<<"$listed" &&
    pass "the license in /usr/share/licenses/qhint, none in /usr/share/doc" ||
    fail "the package's files: ${listed//$'\n'/ }"
  "$root/usr/bin/qhint" lst | cmp -s - "$lst" && pass "the installed qhint shows the list" ||
    fail "the installed qhint does not show the list"
}

# What the release files say of themselves, against what the tools of
# their systems make of them: each .deb's Installed-Size as
# dpkg-gencontrol counts its files, and its Depends the newest version of
# the C library that its program needs, as dpkg orders versions (armhf's
# and armel's oldest is GLIBC_2.4, which sorts above 2.34 as text); both
# MSIs install for every user of the machine, with component codes of
# their own; the source tarball's modes those of a checkout, 0644 and 0755
# (dist.release makes it under the umask 002).
test_metadata() {
  local deb name tree counted
  for deb in "$dist"/*.deb; do
    name=$(basename "$deb")
    # The package's folder as dpkg-gencontrol finds it in a Debian
    # build: its files, and an empty DEBIAN.
    tree=$work/${name%.deb}
    mkdir -p "$tree/debian/qhint/DEBIAN"
    dpkg-deb -x "$deb" "$tree/debian/qhint" || { fail "$name: dpkg-deb -x"; continue; }
    gzip -dc "$tree/debian/qhint/usr/share/doc/qhint/changelog.gz" >"$tree/debian/changelog"
    printf 'Source: qhint\nMaintainer: %s\n\nPackage: qhint\nArchitecture: any\nDescription: %s\n' \
      "$(dpkg-deb -f "$deb" Maintainer)" "$(dpkg-deb -f "$deb" Description | head -n 1)" \
      >"$tree/debian/control"
    counted=$(cd "$tree" && dpkg-gencontrol -pqhint -Pdebian/qhint -O 2>"$tree/gencontrol.log" |
      sed -n 's/^Installed-Size: //p')
    [ -n "$counted" ] || { fail "$name: dpkg-gencontrol: $(cat "$tree/gencontrol.log")"; continue; }
    local size
    size=$(dpkg-deb -f "$deb" Installed-Size)
    [ "$size" = "$counted" ] && pass "$name: Installed-Size $size, as dpkg-gencontrol counts it" ||
      fail "$name: Installed-Size $size, where dpkg-gencontrol counts $counted"
    local needed newest=0
    for needed in $(readelf --wide --version-info "$tree/debian/qhint/usr/bin/qhint" |
      sed -n 's/.*Name: GLIBC_\([0-9.]*\).*/\1/p'); do
      dpkg --compare-versions "$needed" gt "$newest" && newest=$needed
    done
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    [ "$depends" = "libc6 (>= $newest)" ] && pass "$name: Depends, the newest GLIBC_ version its program needs" ||
      fail "$name: Depends is '$depends', and the newest GLIBC_ version its program needs $newest"
  done

  # Per machine: ALLUSERS=1, and the summary's word count without bit 8
  # (which asks no elevated rights, as a per-user install).
  local bits msi words
  for bits in 64 32; do
    msi=$dist/qhint-$version-win$bits.msi
    local all
    all=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ALLUSERS" { print $2 }')
    [ "$all" = 1 ] && pass "win$bits.msi: ALLUSERS=1" || fail "win$bits.msi: ALLUSERS is '$all', not 1"
    words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\) .*/\1/p')
    [ -n "$words" ] && [ $((words & 8)) -eq 0 ] && pass "win$bits.msi: the word count $words, per machine" ||
      fail "win$bits.msi: the summary's word count is '$words', not per machine"
    msiinfo export "$msi" Component | tr -d '\r' | awk -F'\t' 'NR > 3 { print $2 }' >>"$work/components"
  done
  local codes
  codes=$(LC_ALL=C sort -u "$work/components" | grep -c .)
  [ "$codes" = 6 ] && pass "six component codes, none shared by the two MSIs" ||
    fail "$codes component codes in the two MSIs, not six: $(paste -sd' ' "$work/components")"

  local listing modes
  listing=$(tar -tvzf "$dist/qhint-$version.tar.gz") || { fail "tar -tvzf qhint-$version.tar.gz"; return; }
  modes=$(awk '$1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x)$/ { print $1, $NF }' <<<"$listing")
  [ -z "$modes" ] && pass "the source tarball's modes, 0644 and 0755" ||
    fail "the source tarball's modes: $(grep -c . <<<"$modes") entries of others, as $(head -n 3 <<<"$modes" | paste -sd, -)"
}

# The files of the release: every target's of the table, and no other
# (dist.release makes them over a dist/ in which an earlier run left
# files); the signatures; the checksums as sha256sum and shasum read them;
# the .debs as clean as cpack's; and every Linux package with the x86_64
# one's files but the program.
test_files() {
  local files expected
  files=$(list_files "$dist" | grep -v '\.asc$')
  # The files of every release (tests/machines.sh), and those that the
  # release address adds, which this dist is given.
  expected=$(release_files "$version" && release_url_files)
  expected=$(LC_ALL=C sort <<<"$expected")
  [ "$files" = "$expected" ] && pass "the files of dist/, and nothing of an earlier run" ||
    fail "dist/ holds other files: $(diff <(echo "$expected") <(echo "$files") | sed -n 's/^> /more: /p; s/^< /missing: /p' | paste -sd, -)"
  local signature
  for signature in SHA256SUMS.asc "qhint-$version.tar.gz.asc"; do
    [ -f "$dist/$signature" ] && pass "$signature from a signed dist" || fail "no $signature from a signed dist"
  done
  grep -q -x "[0-9a-f]\{64\}  qhint-$version.tar.gz.asc" "$dist/SHA256SUMS" &&
    pass "SHA256SUMS lists the tarball's signature" || fail "SHA256SUMS does not list qhint-$version.tar.gz.asc"

  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) && pass "sha256sum -c SHA256SUMS" ||
    fail "sha256sum -c SHA256SUMS"
  # shasum (perl's, where sha256sum is missing: macOS, the BSDs) is
  # stricter: two blanks between the digest and the name, a line feed
  # alone at the end of a line.
  (cd "$dist" && shasum -a 256 --quiet -c SHA256SUMS) && pass "shasum -a 256 -c SHA256SUMS" ||
    fail "shasum -a 256 -c SHA256SUMS"

  # The .debs as released are as clean as the ones cpack makes.
  local report
  report=$(lintian --display-info "$dist"/*.deb 2>&1 | grep -v '^running with root privileges')
  [ -z "$report" ] && pass "lintian" || fail "lintian: $report"

  # Every Linux package holds the same man page, completions and license
  # as the x86_64 one of its kind, byte for byte: only the program differs.
  unpack() {
    local package=$1 into=$2
    mkdir -p "$into"
    case $package in
      *.deb) dpkg-deb -x "$package" "$into" ;;
      *.rpm) (cd "$into" && rpm2cpio "$package" | cpio -idm --quiet) ;;
      *.tar.gz) tar -xzf "$package" -C "$into" --strip-components=1 ;;
    esac
  }
  # digests DIR: every file but the program, with its digest.
  digests() { (cd "$1" && find . -type f ! -path '*/bin/qhint' -exec sha256sum {} + | LC_ALL=C sort -k 2); }
  local -A sums
  local kind reference package got name
  for kind in '*.deb' '*.rpm' '*-linux-*.tar.gz'; do
    reference=
    for package in "$dist"/$kind; do
      unpack "$package" "$work/x/$(basename "$package")"
      got=$(digests "$work/x/$(basename "$package")")
      case $package in
        *_amd64.deb | *.x86_64.rpm | *-x86_64.tar.gz) reference=$got ;;
      esac
      sums[$(basename "$package")]=$got
    done
    for name in "${!sums[@]}"; do
      [ "${sums[$name]}" = "$reference" ] && pass "$name: the x86_64 package's files" ||
        fail "$name: other files than the x86_64 package's"
    done
    sums=()
  done
}

run_group "$group"
