#!/usr/bin/env bash
# Starts or stops the one wine server that the Windows tests share, so that
# each run of the program under wine takes milliseconds, not seconds.
#
#   wine_server.sh start|stop WINE WINESERVER
#
# WINEPREFIX (set by the caller) is a folder in the build tree.
set -eu
source "$(dirname "$0")/usage.sh"
usage_unless 3 3 "$@"
action=$1
wine=$2
wineserver=$3

case $action in
  start)
    mkdir -p "$WINEPREFIX"
    # Its standard streams on /dev/null: a server that held the test
    # runner's output open would make the runner wait for it for ever.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    # Creates the prefix on the first run, which is what wine's first run
    # would otherwise tell every test about.
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *) usage ;;
esac
