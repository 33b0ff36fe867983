#!/usr/bin/env bash
# Sets up, builds the native preset and runs every benchmark. The large
# recordings are made on the first run, inside the build folder. Then the
# Windows build's redraws under Wine, on $DISPLAY or a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset linux
cmake --build --preset linux --target converter_bench kdffmpeg_bench ui_frame_bench
for bench in converter/converter_bench kdffmpeg/kdffmpeg_bench ui/ui_frame_bench; do
  echo "== $bench"
  "build/linux/bench/$bench" --benchmark_counters_tabular=true
done

echo "== wine_redraw_bench"
source tools/xvfb.sh
cmake --preset windows
cmake --build --preset windows --target wine_redraw_bench
