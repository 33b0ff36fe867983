#!/usr/bin/env bash
# Checks the timing of the MP4 files that the Wine end-to-end test wrote for
# sync-manifest.txt, with ffprobe and ffmpeg: the frame count, the sound as
# long as the picture (within 50 ms, or 0.5 % without flashes), each white
# flash where expected and its 1 kHz beep within 40 ms of it.
# Usage: check_sync.sh <output folder with sync-manifest.txt>
set -euo pipefail
out=$1
manifest=$out/sync-manifest.txt
[ -s "$manifest" ] || { echo "no sync manifest in $out"; exit 1; }

failures=0
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }
entry() { # file stream key
  ffprobe -v error -select_streams "$2" -count_frames -show_entries "stream=$3" -of csv=p=0 "$1"
}
near() { # value expected tolerance
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { exit !(v - e <= t && e - v <= t) }'
}
flashes() { # file: the times of the white flashes, one a line
  ffmpeg -nostdin -v error -i "$1" -map 0:v:0 \
    -vf signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=- -f null - |
    awk '/pts_time:/ { split($0, p, "pts_time:"); t = p[2] + 0 }
         /YAVG=/ { split($0, y, "="); white = y[2] > 200; if (white && !lit) print t; lit = white }'
}
beeps() { # file rate: the times at which the sound rises above a quarter of full scale
  ffmpeg -nostdin -v error -i "$1" -map 0:a:0 -ac 1 -f s16le - | od -An -v -td2 -w2 |
    awk -v rate="$2" '{ x = $1 < 0 ? -$1 : $1
                        if (x > 8192) { if (!heard || NR - 1 - last >= rate / 5) print (NR - 1) / rate
                                        heard = 1; last = NR - 1 } }'
}

while read -r file frames flash1 flash2; do
  mp4=$out/$file
  [ -f "$mp4" ] || { fail "$file" "missing"; continue; }
  [ "$(entry "$mp4" v:0 nb_read_frames)" = "$frames" ] || fail "$file" "frame count"
  video=$(entry "$mp4" v:0 duration)
  audio=$(entry "$mp4" a:0 duration)
  if [ "$flash1" = - ]; then
    near "$video" "$audio" "$(awk -v a="$audio" 'BEGIN { print a * 0.005 }')" ||
      fail "$file" "video $video s against sound $audio s"
  else
    near "$video" "$audio" 0.05 || fail "$file" "video $video s against sound $audio s"
    mapfile -t shown < <(flashes "$mp4")
    mapfile -t heard < <(beeps "$mp4" "$(entry "$mp4" a:0 sample_rate)")
    [ "${#shown[@]}" = 2 ] && [ "${#heard[@]}" = 2 ] ||
      { fail "$file" "${#shown[@]} flashes, ${#heard[@]} beeps"; continue; }
    expected=("$flash1" "$flash2")
    for i in 0 1; do
      near "${shown[$i]}" "${expected[$i]}" 0.001 || fail "$file" "flash at ${shown[$i]} s"
      near "${heard[$i]}" "${shown[$i]}" 0.04 ||
        fail "$file" "beep at ${heard[$i]} s for the flash at ${shown[$i]} s"
    done
  fi
  echo "checked $file: video $video s, sound $audio s, flashes ${shown[*]:--}, beeps ${heard[*]:--}"
  shown=() heard=()
done < "$manifest"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
