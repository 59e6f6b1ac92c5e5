#!/usr/bin/env bash
# The release files, made twice from the commit checked out in SOURCE, in
# two clones, and the same bytes wanted from both. Everything that could
# leak in differs between the two: the paths (of other lengths), the
# umask, the time zone, the file system where there is a second one
# (tmpfs, /dev/shm), and, when run as root, the user.
#
#   dist_test.sh release SOURCE KEEP
#   dist_test.sh reproducible SOURCE KEEP
#   dist_test.sh incremental SOURCE KEEP
#
# release makes the first, in the clone KEEP/clone: kept, and brought to
# the commit and built again in the next run, so that a run after a
# change remakes only what the change reaches (the dist is a build graph:
# packaging/dist.cmake). It is configured with a release URL, given with
# a trailing slash, so it writes the manifests and the PKGBUILD, signs
# SHA256SUMS and the source tarball with a throwaway key of a GNUPGHOME of
# its own, KEEP/gnupg, and the Windows programs and installers with a
# throwaway certificate and key (where osslsigncode and openssl are
# installed), both made once and kept for the next run, whose signed
# files then stay as they were. A file of an earlier run is put into the
# dist's staging folder first, which must not reach dist/. Its release files
# are left in KEEP/dist, the key's public half in KEEP/key.asc, the
# certificate and its key in KEEP/codesign and the URL in KEEP/url, for
# the tests of the release (tests/release_test.sh).
#
# reproducible makes the second, in a fresh clone, signed with the same
# key and certificate, over a dist/ left by an earlier run, and compares
# it with KEEP/dist: the gpg signatures (.asc), each dated with the time it
# was made, are the files that are not the same twice, and SHA256SUMS is
# the same but for their lines; every other file is compared byte for
# byte. What the first holds is release_test.sh's to check.
#
# incremental makes the release again in KEEP/clone, which must remake
# nothing: no step says it made a file, and every file of dist/ keeps its
# time; and once more after a change to the MSIs' script alone, which
# must remake what it reaches and nothing else, and again once the
# script is as it was. KEEP/dist is left as it is.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_lib.sh"
usage_unless 3 3 "$@"
step=$1
source=$2
keep=$3
case $step in release | reproducible | incremental) ;; *) usage ;; esac
version=${QHINT_VERSION:?the version of the project, which CTest gives the test}
url=https://example.org/qhint/releases/$version

commit=$(git -C "$source" rev-parse HEAD) || { echo "FAIL: no commit"; exit 1; }

# check_modes DIST UMASK: dist/ made under UMASK holds files of the mode
# 0644 and folders of 0755, dist/ among them, as the release wants them.
check_modes() {
  local odd
  odd=$(find "$1" \( -type d ! -perm 755 -o -type f ! -perm 644 \) -printf '%M %p\n')
  [ -z "$odd" ] && pass "dist/ made under the umask $2: files 0644, folders 0755" ||
    fail "dist/ made under the umask $2: ${odd//$'\n'/, }"
}

# earlier_dist CLONE: what an earlier run, of another version and with
# other manifests, left in CLONE/dist: the files of this run alone must be
# there at the end.
earlier_dist() {
  mkdir -p "$1/dist/winget" &&
    touch "$1/dist/qhint-0.9.0.tar.gz.asc" "$1/dist/qhint-0.9.0.tar.gz" \
      "$1/dist/winget/Quandrel.Qhint.locale.de-DE.yaml" || fail "cannot make an old dist/ in $1"
}

if [ "$step" = release ]; then
  clone=$keep/clone
  mkdir -p "$keep" || exit
  # to_commit: the clone holds the commit's files, and nothing else but
  # the build folder of its last run. Its repository is named outright:
  # git would otherwise take a broken one for a folder in the checkout
  # around it, and clean that.
  to_commit() {
    local in_clone=(git --git-dir="$clone/.git" --work-tree="$clone")
    "${in_clone[@]}" fetch -q "$source" HEAD && "${in_clone[@]}" checkout -q -f --detach FETCH_HEAD &&
      "${in_clone[@]}" clean -q -ffdx -e /build &&
      [ "$("${in_clone[@]}" rev-parse HEAD)" = "$commit" ]
  } 2>/dev/null
  # A clone that cannot be brought there (a run cut short while cloning,
  # say) is made again.
  if ! { [ -d "$clone/.git" ] && to_commit; }; then
    rm -rf "$clone"
    { git clone -q "$source" "$clone" && to_commit; } ||
      { echo "FAIL: cannot clone $source at $commit into $clone"; exit 1; }
  fi

  # Which release_test.sh files finds gone.
  earlier_dist "$clone"

  # The key of the last run, or a new one.
  export GNUPGHOME=$keep/gnupg
  trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
  secret_key() { gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'; }
  key=$(secret_key)
  if [ -z "$key" ]; then
    rm -rf "$GNUPGHOME" && mkdir -m 700 "$GNUPGHOME"
    gpg --batch --passphrase '' --quick-gen-key 'Qhint release test <test@example.org>' \
      ed25519 sign never >/dev/null 2>&1 || { echo "FAIL: gpg cannot make a key"; exit 1; }
    key=$(secret_key)
  fi
  # A self-signed certificate for code signing, and its key: the last
  # run's, or new ones.
  codesign=()
  if command -v osslsigncode >/dev/null && command -v openssl >/dev/null; then
    if ! [ -s "$keep/codesign/key.pem" ] || ! [ -s "$keep/codesign/cert.pem" ]; then
      rm -rf "$keep/codesign"
      mkdir "$keep/codesign" &&
        openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj '/CN=Qhint release test' \
          -addext extendedKeyUsage=codeSigning -keyout "$keep/codesign/key.pem" \
          -out "$keep/codesign/cert.pem" >/dev/null 2>&1 ||
        { echo "FAIL: openssl cannot make a certificate"; exit 1; }
    fi
    codesign=(-DQHINT_CODESIGN_CERT="$keep/codesign/cert.pem" -DQHINT_CODESIGN_KEY="$keep/codesign/key.pem")
  elif [ -n "${QHINT_REQUIRE_TOOLS:-}" ]; then
    fail "not installed, and every test must run: osslsigncode or openssl"
  else
    echo "SKIPPED: the Authenticode signatures: not installed: osslsigncode or openssl"
  fi
  [ "${#codesign[@]}" -gt 0 ] || rm -rf "$keep/codesign"
  # A file that an earlier run left in the staging folder.
  stage=$clone/build/dist/dist-out
  mkdir -p "$stage" && touch "$stage/qhint-0.9.0-win64.msi" ||
    fail "cannot put an earlier run's file into $stage"
  if (cd "$clone" && umask 002 &&
    cmake --preset dist -DQHINT_SIGNING_KEY="$key" -DQHINT_RELEASE_URL="$url/" "${codesign[@]}" &&
    TZ=UTC cmake --workflow --preset dist) >"$keep/release.log" 2>&1; then
    pass "the release files of $commit, signed"
  else
    fail "dist in $clone (its log: $keep/release.log)"
    tail -30 "$keep/release.log"
    rm -rf "$keep/dist"
    finish
    exit
  fi
  # What the steps made (each says so), for the log of the test.
  grep -E '^-- dist: (made|[^ ]+: packaged)' "$keep/release.log" | sed 's/^-- /remade: /'
  [ ! -e "$clone/dist/qhint-0.9.0-win64.msi" ] &&
    pass "an earlier run's file in the staging folder does not reach dist/" ||
    fail "an earlier run's file in the staging folder reached dist/"
  check_modes "$clone/dist" 002

  rm -rf "$keep/dist" && cp -R "$clone/dist" "$keep/dist" &&
    gpg --batch --armor --export "$key" >"$keep/key.asc" && echo "$url" >"$keep/url" &&
    pass "the release files kept in $keep" || fail "cannot keep the release files in $keep"
  finish
  exit
fi

if [ "$step" = incremental ]; then
  clone=$keep/clone
  if [ ! -f "$clone/dist/SHA256SUMS" ]; then
    echo "FAIL: no release files in $clone/dist (dist_test.sh release makes them)"
    exit 1
  fi
  # The key that signed them, for the signatures made again.
  export GNUPGHOME=$keep/gnupg
  trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
  # Again, with nothing changed: nothing is made again.
  times() { (cd "$clone/dist" && find . -type f -printf '%T@ %p\n' | LC_ALL=C sort); }
  before=$(times)
  if (cd "$clone" && umask 002 && TZ=UTC cmake --workflow --preset dist) >"$keep/again.log" 2>&1; then
    remade=$(grep -E '^-- dist: (made|[^ ]+: packaged)' "$keep/again.log")
    [ -z "$remade" ] && pass "the release made again with nothing changed remakes nothing" ||
      fail "the release made again with nothing changed remade: ${remade//$'\n'/, }"
    [ "$(times)" = "$before" ] && pass "the release made again keeps every file of dist/ as it was" ||
      fail "the release made again changed the times of: $(diff <(echo "$before") <(times) | sed -n 's/^> [^ ]* //p' | paste -sd, -)"
  else
    fail "dist made again in $clone (its log: $keep/again.log)"
    tail -30 "$keep/again.log"
  fi
  # A change to the MSIs' script alone: made again are the MSIs, the
  # manifests that give their sums, and SHA256SUMS with its signature,
  # and nothing else; then the same once the script is as it was.
  remade_by() {
    (cd "$clone" && umask 002 && TZ=UTC cmake --workflow --preset dist) >"$keep/$1.log" 2>&1 &&
      grep -E '^-- dist: (made|[^ ]+: packaged)' "$keep/$1.log" | sed 's/^-- dist: made //' |
      LC_ALL=C sort | paste -sd ' ' -
  }
  reached=$(cd "$clone/dist" && find . -type f \( -name '*.msi' -o -path './winget/*' -o -path './scoop/*' \
    -o -name 'SHA256SUMS*' \) | sed 's|^\./||' | LC_ALL=C sort | paste -sd ' ' -)
  echo '# changed' >>"$clone/packaging/msi.cmake"
  remade=$(remade_by changed)
  [ -n "$reached" ] && [ "$remade" = "$reached" ] &&
    pass "a change to packaging/msi.cmake remakes what it reaches alone: $remade" ||
    fail "a change to packaging/msi.cmake remade '$remade', not '$reached' (its log: $keep/changed.log)"
  git --git-dir="$clone/.git" --work-tree="$clone" checkout -q -- packaging/msi.cmake
  remade=$(remade_by restored)
  [ "$remade" = "$reached" ] && pass "packaging/msi.cmake as it was remakes the same files again" ||
    fail "packaging/msi.cmake as it was remade '$remade', not '$reached' (its log: $keep/restored.log)"
  finish
  exit
fi

one=$keep
if [ ! -f "$one/dist/SHA256SUMS" ]; then
  echo "FAIL: no release files in $one/dist (dist_test.sh release makes them)"
  exit 1
fi
other=$work
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(stat -f -c %T /dev/shm)" != "$(stat -f -c %T "$work")" ]; then
  other=$(mktemp -d -p /dev/shm)
  trap 'rm -rf "$work" "$other"' EXIT
fi
two=$other/a/much/longer/path/to/the/second/clone
git clone -q "$source" "$two" && git -C "$two" checkout -q "$commit" ||
  { echo "FAIL: cannot clone $source"; exit 1; }

# The same key and certificate, copied into the home of the second user,
# who owns them.
mkdir -p "$other/home/gnupg" && chmod 700 "$other/home/gnupg" &&
  cp -R "$one/gnupg/pubring.kbx" "$one/gnupg/private-keys-v1.d" "$other/home/gnupg/" ||
  { echo "FAIL: cannot copy the gpg key"; exit 1; }
export GNUPGHOME=$other/home/gnupg
key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
codesign=()
if [ -f "$one/codesign/cert.pem" ]; then
  cp "$one/codesign/cert.pem" "$one/codesign/key.pem" "$other/home/" ||
    { echo "FAIL: cannot copy the certificate"; exit 1; }
  codesign=(-DQHINT_CODESIGN_CERT="$other/home/cert.pem" -DQHINT_CODESIGN_KEY="$other/home/key.pem")
fi
earlier_dist "$two"

# The second as nobody, where root can make it so.
as_other=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  mkdir -p "$other/home"
  chown -R nobody "$other/a" "$other/home"
  chmod 755 "$other"
  as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
    env HOME="$other/home")
fi
(cd "$two" && umask 077 &&
  "${as_other[@]}" cmake --preset dist -DQHINT_RELEASE_URL="$url" -DQHINT_SIGNING_KEY="$key" \
    "${codesign[@]}" &&
  "${as_other[@]}" env TZ=Pacific/Kiritimati cmake --workflow --preset dist) \
  >"$work/two.log" 2>&1 || { fail "dist in the second clone"; tail -30 "$work/two.log"; }
"${as_other[@]}" gpgconf --kill gpg-agent 2>/dev/null

# Every file, in the folders too, but the gpg signatures.
files=$(list_files "$one/dist" | grep -v '\.asc$')
[ "$(list_files "$two/dist")" = "$(list_files "$one/dist")" ] && pass "the files of both dist/, nothing of an earlier run" ||
  fail "the two dist/ folders hold different files: $(diff <(list_files "$one/dist") <(list_files "$two/dist") | sed -n 's/^> /the second alone: /p; s/^< /the first alone: /p' | paste -sd, -)"
check_modes "$two/dist" 077

# SHA256SUMS but for the lines of the gpg signatures.
cmp -s <(grep -v '\.asc$' "$one/dist/SHA256SUMS") <(grep -v '\.asc$' "$two/dist/SHA256SUMS") &&
  pass "SHA256SUMS the same in both builds but for the signatures" ||
  fail "SHA256SUMS differs between the two builds"
for file in $files; do
  [ "$file" = SHA256SUMS ] && continue
  if cmp -s "$one/dist/$file" "$two/dist/$file"; then
    pass "$file the same in both builds"
  else
    fail "$file differs between the two builds"
  fi
done
finish
