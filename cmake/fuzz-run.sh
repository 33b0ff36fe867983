#!/usr/bin/env bash
# Runs one libFuzzer target for a fixed budget from a fresh corpus.
# Usage: fuzz-run.sh <fuzzer> <work folder> <budget s> <rss MB> <malloc MB>
#                    <input timeout s> <seed files or folders...>
set -euo pipefail
fuzzer=$1 work=$2 budget=$3 rss=$4 malloc=$5 timeout=$6
shift 6

rm -rf "$work"
mkdir -p "$work/corpus" "$work/seeds"
# libFuzzer takes folders only as corpora; seeds that are files are copied in.
for seed in "$@"; do
  if [ -d "$seed" ]; then
    cp -r "$seed/." "$work/seeds/"
  elif [ -f "$seed" ]; then
    cp "$seed" "$work/seeds/"
  else
    echo "missing seed: $seed" >&2
    exit 1
  fi
done
[ -n "$(ls -A "$work/seeds")" ] || { echo "no seeds for $fuzzer" >&2; exit 1; }

# Leaks are findings; a sanitizer report stops the run.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
exec "$fuzzer" -max_total_time="$budget" -rss_limit_mb="$rss" -malloc_limit_mb="$malloc" \
  -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$work/seeds"
