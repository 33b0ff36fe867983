#!/usr/bin/env bash
# Sets up, builds what it starts and starts the program under Wine with the
# Wine-hosted conversion library, on $DISPLAY or, without one, on a private
# Xvfb. The tests are left to tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "tools/run.sh: building kdconverter.exe and its Wine-hosted conversion library" \
  "(not the tests), then starting it under Wine"
tools/setup.sh
# The Windows preset looks for the Wine-hosted library when it is configured.
cmake --preset linux
cmake --build --preset linux --target kdffmpeg_wine
cmake --preset windows
cmake --build --preset windows --target kdconverter

exe=build/windows/kdconverter/kdconverter.exe
source tools/xvfb.sh
# A prefix of its own: the tests' prefix carries their PowerShell stand-in.
export WINEPREFIX="$PWD/build/windows/run-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The placeholder DLL beside the program; its native code on WINEDLLPATH.
export WINEDLLPATH="$PWD/build/linux/kdffmpeg"
cp -f build/linux/kdffmpeg/ffmpeg.dll "$(dirname "$exe")/"
# Wine maps file names through the locale: Cyrillic names need UTF-8.
case "${LC_ALL:-${LANG:-}}" in
*UTF-8* | *utf8*) ;;
*) export LANG=C.UTF-8 LC_ALL=C.UTF-8 ;;
esac
# Wine's Direct3D command thread spins for tens of milliseconds of CPU after
# every frame; without it a redraw costs a few (bench/wine_redraw).
export WINE_D3D_CONFIG="${WINE_D3D_CONFIG:-csmt=0}"
wine "$exe"
