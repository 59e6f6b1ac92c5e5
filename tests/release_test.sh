#!/usr/bin/env bash
# What the release files hold, as their users meet them: the source
# tarball built outside git and by rpmbuild -ta, the signature of
# SHA256SUMS, both MSIs under wine, and the winget and Scoop manifests.
# RELEASE is what tests/dist_test.sh keeps: dist/ of its first clone
# (signed, with the manifests), key.asc, the signing key's public half, and
# url, where the manifests say the files are.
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
installers   posix  wine wineserver wixl msibuild msiinfo faketime
manifests    posix  python3 msiinfo unzip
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
# SHA256SUMS changed by one byte; a key that the keyring lacks, or a gpg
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

  # The same dist script with a key this keyring lacks, then without gpg
  # on the PATH: each stops at once, names the problem, and dist/ keeps
  # what it held.
  local out=$work/out cmake
  cmake=$(command -v cmake)
  mkdir -p "$work/nogpg" "$out"
  ln -s "$cmake" "$work/nogpg/cmake"
  local case path expected
  while IFS='|' read -r case path expected; do
    echo kept >"$out/SHA256SUMS"
    env PATH="$path" "$cmake" -DSOURCE="$source" -DBUILD="$work/build" -DOUT="$out" \
      -DPRESETS="$host_preset" -DSIGNING_KEY=0123456789ABCDEF0123456789ABCDEF01234567 \
      -P "$source/packaging/dist.cmake" >"$work/$case.log" 2>&1
    local status=$?
    # CMake wraps its messages.
    [ "$status" -ne 0 ] && tr -s ' \n' '  ' <"$work/$case.log" | grep -q -F "$expected" && pass "$case: stops, saying so" ||
      fail "$case: status $status, and not '$expected': $(cat "$work/$case.log")"
    [ "$(ls "$out")" = SHA256SUMS ] && [ "$(cat "$out/SHA256SUMS")" = kept ] &&
      [ ! -e "$work/build/dist-$host_preset" ] && pass "$case: dist/ and the build left as they were" ||
      fail "$case: dist/ or the build changed"
  done <<CASES
key not in the keyring|$PATH|which is no secret key of the keyring in GNUPGHOME, $GNUPGHOME
no gpg|$work/nogpg|gpg is not installed
CASES
  gpgconf --kill gpg-agent 2>/dev/null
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

# Four cases, each in its own prefix, at the same time.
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
}

# Every field that each format requires, every URL a file of this release
# at the release's URL, every hash that file's, each architecture its own
# file, the product codes those of the MSIs, and Scoop's paths those in
# the zips.
test_manifests() {
  local url
  url=$(cat "${dist%/dist}/url")
  local code
  for bits in 64 32; do
    code=$(msiinfo export "$dist/qhint-$version-win$bits.msi" Property | tr -d '\r' |
      awk '$1 == "ProductCode" { print $2 }')
    echo "$bits $code" >>"$work/codes"
    unzip -Z1 "$dist/qhint-$version-win$bits.zip" >"$work/zip-$bits.list"
  done
  python3 - "$dist" "$url" "$version" "$work" <<'PYTHON' >"$work/manifests.out" 2>&1
import hashlib, json, os, sys, yaml
dist, url, version, work = sys.argv[1:]
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)
def sha256(name):
    with open(os.path.join(dist, name), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
def release_file(link, what):
    check(link.startswith(url + "/") and os.path.isfile(os.path.join(dist, link[len(url) + 1:])),
          f"{what}: {link} is no file of this release at {url}")
    return link[len(url) + 1:]
codes = dict(line.split() for line in open(os.path.join(work, "codes")))

# winget, the multi-file form: the version, installer and default locale
# manifests, each with the fields its schema requires.
required = {
    "Quandrel.Qhint.yaml": ("version", ["PackageIdentifier", "PackageVersion", "DefaultLocale",
                                        "ManifestType", "ManifestVersion"]),
    "Quandrel.Qhint.installer.yaml": ("installer", ["PackageIdentifier", "PackageVersion",
                                                    "Installers", "ManifestType", "ManifestVersion"]),
    "Quandrel.Qhint.locale.en-US.yaml": ("defaultLocale", ["PackageIdentifier", "PackageVersion",
        "PackageLocale", "Publisher", "PackageName", "License", "ShortDescription",
        "ManifestType", "ManifestVersion"]),
}
manifests = {}
for name, (kind, fields) in required.items():
    with open(os.path.join(dist, "winget", name)) as f:
        m = yaml.safe_load(f)
    manifests[kind] = m
    for field in fields:
        check(m.get(field) not in (None, ""), f"winget/{name}: no {field}")
    check(m.get("ManifestType") == kind, f"winget/{name}: ManifestType {m.get('ManifestType')}")
    check(m.get("PackageIdentifier") == "Quandrel.Qhint", f"winget/{name}: PackageIdentifier")
    check(str(m.get("PackageVersion")) == version, f"winget/{name}: PackageVersion")
    check(m.get("ManifestVersion") == manifests["version"]["ManifestVersion"],
          f"winget/{name}: another ManifestVersion")
check(manifests["version"].get("DefaultLocale") == manifests["defaultLocale"].get("PackageLocale"),
      "winget: DefaultLocale is not the locale manifest's")
installer = manifests["installer"]
arches = {}
for entry in installer.get("Installers", []):
    for field in ("Architecture", "InstallerUrl", "InstallerSha256"):
        check(field in entry, f"winget installer: no {field}")
    check((entry.get("InstallerType") or installer.get("InstallerType")) == "msi",
          "winget installer: not an msi")
    arches[entry.get("Architecture")] = entry
check(sorted(arches) == ["x64", "x86"], f"winget: architectures {sorted(arches)}")
for arch, bits in (("x64", "64"), ("x86", "32")):
    entry = arches.get(arch, {})
    name = release_file(entry.get("InstallerUrl", ""), f"winget {arch}")
    check(name == f"qhint-{version}-win{bits}.msi", f"winget {arch}: {name}")
    if os.path.isfile(os.path.join(dist, name)):
        check(entry.get("InstallerSha256", "").lower() == sha256(name), f"winget {arch}: the hash")
    check(entry.get("ProductCode") == codes[bits], f"winget {arch}: ProductCode is not the MSI's")

# Scoop: version, description, homepage and license; each architecture
# its zip, its hash, the folder inside it that holds the command.
with open(os.path.join(dist, "scoop", "qhint.json")) as f:
    scoop = json.load(f)
for field in ("version", "description", "homepage", "license"):
    check(scoop.get(field), f"scoop: no {field}")
check(scoop.get("version") == version, "scoop: version")
check(scoop.get("bin") == "qhint.exe", f"scoop: bin {scoop.get('bin')}")
for arch, bits in (("64bit", "64"), ("32bit", "32")):
    entry = scoop.get("architecture", {}).get(arch, {})
    name = release_file(entry.get("url", ""), f"scoop {arch}")
    check(name == f"qhint-{version}-win{bits}.zip", f"scoop {arch}: {name}")
    if os.path.isfile(os.path.join(dist, name)):
        check(entry.get("hash") == sha256(name), f"scoop {arch}: the hash")
    listed = open(os.path.join(work, f"zip-{bits}.list")).read().split()
    check(f"{entry.get('extract_dir')}/{scoop.get('bin')}" in listed,
          f"scoop {arch}: no {entry.get('extract_dir')}/{scoop.get('bin')} in the zip")
for problem in problems:
    print("FAIL:", problem)
print(len(problems))
PYTHON
  if [ "$(tail -n 1 "$work/manifests.out")" = 0 ]; then
    pass "the manifests"
  else
    cat "$work/manifests.out"
    fail "the manifests"
  fi
}

run_group "$group"
