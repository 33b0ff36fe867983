#!/usr/bin/env bash
# Sets up, builds and starts the program under Wine with the Wine-hosted
# conversion library.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset linux
cmake --build --preset linux
cmake --preset windows
cmake --build --preset windows

exe=build/windows/kdconverter/kdconverter.exe
if [ ! -f "$exe" ]; then
  echo "built both presets; the program's window is not part of this build yet"
  exit 0
fi
source tools/xvfb.sh
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDLLPATH="$PWD/build/linux/kdffmpeg"
cp -f build/linux/kdffmpeg/ffmpeg.dll "$(dirname "$exe")/"
wine "$exe"
