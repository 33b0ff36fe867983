#!/bin/sh
# Runs one Windows program under Wine for ctest; the test sets WINEPREFIX.
: "${WINEPREFIX:?WINEPREFIX must name the build's Wine prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
