#!/usr/bin/env bash
# Checks that in every MP4 file of a folder the picture lasts as long as the
# sound, within 0.5 %, by ffprobe.
# Usage: check_av_sync.sh <folder>
set -euo pipefail
shopt -s nullglob
files=("$1"/*.mp4)
[ ${#files[@]} -gt 0 ] || { echo "no MP4 files in $1"; exit 1; }

failures=0
duration() { # file stream
  ffprobe -v error -select_streams "$2" -show_entries stream=duration -of csv=p=0 "$1"
}
for mp4 in "${files[@]}"; do
  video=$(duration "$mp4" v:0)
  sound=$(duration "$mp4" a:0)
  if awk -v v="$video" -v s="$sound" 'BEGIN { d = v - s; if (d < 0) d = -d; exit !(s > 0 && d <= s * 0.005) }'; then
    echo "in step: $(basename "$mp4") video ${video}s sound ${sound}s"
  else
    echo "FAIL $(basename "$mp4"): video ${video}s sound ${sound}s"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
