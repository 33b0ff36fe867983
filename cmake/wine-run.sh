#!/bin/sh
# Runs one Windows program under Wine for ctest; the test sets WINEPREFIX.
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the build}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
