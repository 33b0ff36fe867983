#!/usr/bin/env bash
# Checks the MP4 files that the Wine end-to-end test wrote, with ffprobe and
# ffmpeg: codec and sample entry, 50 frames at 25 fps over 2 s, the source's
# pictures bit for bit, the display aspect, and AAC-LC audio of 2 s.
# Usage: check_mp4.sh <output folder with manifest.txt> <fixture data folder>
set -euo pipefail
out=$1
data=$2
manifest=$out/manifest.txt
[ -s "$manifest" ] || { echo "no manifest in $out"; exit 1; }

failures=0
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }
probe() { # file stream: key=value lines of the stream
  ffprobe -v error -select_streams "$2" -count_frames -show_entries stream -of default=nw=1 "$1"
}
entry() { # probe-output key
  sed -n "s/^$2=//p" <<<"$1"
}
near() { # value expected tolerance
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { exit !(v - e <= t && e - v <= t) }'
}
md5s() { ffmpeg -nostdin -v error "$@" -map 0:v:0 -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'; }

while read -r file codec tag aspect audio; do
  mp4=$out/$file
  [ -f "$mp4" ] || { fail "$file" "missing"; continue; }
  v=$(probe "$mp4" v:0)
  [ "$(entry "$v" codec_name)" = "$codec" ] || fail "$file" "codec"
  [ "$(entry "$v" codec_tag_string)" = "$tag" ] || fail "$file" "sample entry"
  [ "$(entry "$v" nb_read_frames)" = 50 ] || fail "$file" "frame count"
  [ "$(entry "$v" avg_frame_rate)" = 25/1 ] || fail "$file" "frame rate"
  near "$(entry "$v" duration)" 2 0.01 || fail "$file" "video duration"
  if [ "$aspect" != - ]; then
    [ "$(entry "$v" display_aspect_ratio)" = "$aspect" ] || fail "$file" "aspect"
  fi
  ext=$([ "$codec" = hevc ] && echo h265 || echo h264)
  [ "$(md5s -i "$mp4")" = "$(md5s -f "$codec" -i "$data/video.$ext")" ] || fail "$file" "pictures"
  streams=$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$mp4" | wc -l)
  [ "$streams" = "$audio" ] || fail "$file" "audio tracks"
  if [ "$audio" = 1 ]; then
    a=$(probe "$mp4" a:0)
    [ "$(entry "$a" codec_name)" = aac ] || fail "$file" "audio codec"
    [ "$(entry "$a" profile)" = LC ] || fail "$file" "audio profile"
    near "$(entry "$a" duration)" 2 0.05 || fail "$file" "audio duration"
  fi
  echo "checked $file"
done < "$manifest"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
