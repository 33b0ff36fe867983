#!/usr/bin/env bash
# The project's shell scripts: each parses under the shell that runs it, and
# tools/xvfb.sh fails when its server never answers and keeps the caller's
# EXIT trap.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Every script parses under bash; those run by /bin/sh under dash too.
while IFS= read -r -d '' script; do
  bash -n "$script" || fail "$script does not parse under bash"
  if head -1 "$script" | grep -q '^#!/bin/sh'; then
    dash -n "$script" || fail "$script does not parse under dash"
  fi
done < <(cd "$root" && { git ls-files -z '*.sh' 2>/dev/null ||
  find . -path ./build -prune -o -name '*.sh' -print0; } | sed -z "s|^\(\./\)\?|$root/|")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sources xvfb.sh without a display, with a caller trap set first; prints
# what happened. $1: folder put first on PATH (stand-ins), or empty.
run_xvfb() {
  env -u DISPLAY PATH="${1:+$1:}$PATH" KD_XVFB_WAIT=3 bash -c '
    trap "echo caller-trap" EXIT
    if source "$0"; then
      echo "sourced on $DISPLAY pid $kd_xvfb_pid"
      xdpyinfo >/dev/null && echo "answers"
    else
      echo "source failed, DISPLAY=${DISPLAY:-}"
    fi' "$root/tools/xvfb.sh" 2>&1
}

# A server that exits at once, one that runs but never gives its display,
# and one that gives a display that does not answer.
mkdir -p "$work/dies" "$work/silent" "$work/mute"
printf '#!/bin/sh\necho "Xvfb stand-in: cannot start" >&2\nexit 1\n' >"$work/dies/Xvfb"
printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 60\n' "$work/silent.pid" >"$work/silent/Xvfb"
printf '#!/bin/sh\necho $$ >"%s"\necho 97 >&3\nexec sleep 60\n' "$work/mute.pid" >"$work/mute/Xvfb"
printf '#!/bin/sh\nexit 1\n' >"$work/mute/xdpyinfo"
chmod +x "$work"/*/*
for stand_in in dies silent mute; do
  out=$(run_xvfb "$work/$stand_in")
  echo "$out" | grep -q "source failed, DISPLAY=$" || fail "$stand_in: sourcing did not fail: $out"
  echo "$out" | grep -q "using a private Xvfb" && fail "$stand_in: announced a display: $out"
  echo "$out" | grep -q "caller-trap" || fail "$stand_in: the caller's trap did not run: $out"
done
for stand_in in silent mute; do
  if kill -0 "$(cat "$work/$stand_in.pid")" 2>/dev/null; then
    fail "$stand_in: the stand-in server was left running"
    kill "$(cat "$work/$stand_in.pid")"
  fi
done

# The real server: it answers, and on exit it stops and the caller's trap runs.
out=$(run_xvfb "")
echo "$out" | grep -q "answers" || fail "real Xvfb: no display: $out"
echo "$out" | grep -q "caller-trap" || fail "real Xvfb: the caller's trap did not run: $out"
pid=$(echo "$out" | sed -n 's/.* pid \([0-9]*\)$/\1/p')
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
  fail "real Xvfb: server $pid still runs after the caller exited"
  kill "$pid"
fi

[ "$failures" -eq 0 ] && echo "all script checks passed"
exit $((failures > 0))
