#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any is missing. Runs without a terminal.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang-14 libclang-rt-14-dev clang-format-14
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 wine64-tools
  xvfb xauth xdotool imagemagick x11-utils python3 python3-xlib openbox
  ffmpeg libavformat-dev libavcodec-dev libavfilter-dev libswresample-dev libavutil-dev
  libstb-dev fonts-noto-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
install() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
# Package lists may be missing or stale on a fresh machine: refresh once and retry.
install || { $sudo apt-get update && install; }
