# shellcheck shell=bash
# Stamps of what has passed here: a workflow preset whose every test
# passed on a commit, with every tool there (QHINT_REQUIRE_TOOLS), in a
# checkout that held that commit's files and no other. The catalogue of
# faults (tests/faults.sh) trusts a stamp instead of running that suite's
# tests once more without a fault before its first one; it trusts it only
# when the checkout still holds the very commit the stamp names, so a
# stamp of another commit, or of a checkout with changes, proves nothing.
#
#   source tests/proven.sh
#   proven_mark TOP PRESET     after the preset's workflow passed in TOP
#   proven_by_ci TOP PRESET    true when a stamp stands for TOP as it is

# proven_commit TOP: the commit TOP holds, when its tracked files are that
# commit's exactly; nothing, and false, otherwise.
proven_commit() {
  local commit
  commit=$(git -C "$1" rev-parse -q --verify HEAD 2>/dev/null) || return 1
  git -C "$1" diff --quiet HEAD -- 2>/dev/null || return 1
  echo "$commit"
}

proven_mark() {
  local commit
  # A skipped test proves nothing of what it would have checked.
  [ -n "${QHINT_REQUIRE_TOOLS:-}" ] || return 0
  commit=$(proven_commit "$1") || return 0
  mkdir -p "$1/build/proven" && echo "$2 $commit" >"$1/build/proven/$2"
}

proven_by_ci() {
  local commit
  commit=$(proven_commit "$1") || return 1
  [ "$(cat "$1/build/proven/$2" 2>/dev/null)" = "$2 $commit" ]
}
