#!/usr/bin/env bash
# Creates the build's Wine prefix served by one persistent wineserver
# ("start"), or ends that wineserver ("stop").
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the build}"
export WINEDEBUG="${WINEDEBUG:--all}"
case "$1" in
start)
  # The server and the services wineboot starts outlive this script: they
  # must inherit none of the caller's descriptors, or a caller waiting for
  # its pipe to close (ninja) waits for ever.
  for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    if [ "$fd" -gt 2 ]; then eval "exec $fd>&-"; fi
  done
  mkdir -p "$WINEPREFIX"
  # Persistent: each test program then starts in a fraction of a second.
  # Its output must not hold the test runner's pipes open.
  # A server may already run for the prefix (a repeated ctest run).
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wineboot -i </dev/null >/dev/null 2>&1
  ;;
stop)
  wineserver -k || true
  ;;
esac
