# Sourced by bash: starts a private Xvfb on a free display when none is set,
# and stops it when the sourcing script exits. Sourcing fails, leaving
# DISPLAY unset, when the server does not answer within KD_XVFB_WAIT seconds
# (30: a loaded machine starts it slowly). An EXIT trap the caller set before
# still runs after ours; one set after should call kd_xvfb_stop itself.
if [ -z "${DISPLAY:-}" ]; then
  kd_display=99
  while [ -e "/tmp/.X${kd_display}-lock" ] || [ -e "/tmp/.X11-unix/X${kd_display}" ]; do
    kd_display=$((kd_display + 1))
  done
  kd_xvfb_log=$(mktemp)
  Xvfb ":${kd_display}" -screen 0 1280x1024x24 -nolisten tcp >"$kd_xvfb_log" 2>&1 &
  kd_xvfb_pid=$!
  kd_xvfb_stop() {
    kill "$kd_xvfb_pid" 2>/dev/null || true
    wait "$kd_xvfb_pid" 2>/dev/null || true
    rm -f "$kd_xvfb_log"
  }
  # The caller's trap text, as `trap -p` quotes it, unquoted by eval.
  kd_xvfb_take_trap() { kd_xvfb_caller_trap=${3:-}; }
  kd_xvfb_caller_trap=
  eval "kd_xvfb_take_trap $(trap -p EXIT)"
  trap 'kd_xvfb_stop; eval "$kd_xvfb_caller_trap"' EXIT

  kd_xvfb_ready=
  for _ in $(seq $((${KD_XVFB_WAIT:-30} * 10))); do
    kill -0 "$kd_xvfb_pid" 2>/dev/null || break
    if DISPLAY=":${kd_display}" xdpyinfo >/dev/null 2>&1; then
      kd_xvfb_ready=1
      break
    fi
    sleep 0.1
  done
  if [ -z "$kd_xvfb_ready" ]; then
    echo "no display set, and a private Xvfb on :${kd_display} did not answer:" >&2
    cat "$kd_xvfb_log" >&2
    kd_xvfb_stop
    if [ -n "$kd_xvfb_caller_trap" ]; then
      trap -- "$kd_xvfb_caller_trap" EXIT
    else
      trap - EXIT
    fi
    return 1
  fi
  export DISPLAY=":${kd_display}"
  echo "no display set: using a private Xvfb on ${DISPLAY}"
fi
