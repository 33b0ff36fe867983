# Sourced by bash: starts a private Xvfb when no display is set, and stops it
# when the sourcing script exits. The server picks a free display number
# itself (-displayfd), so two scripts starting at once cannot pick the same.
# Sourcing fails, leaving DISPLAY unset, when the server does not answer
# within KD_XVFB_WAIT seconds (30: a loaded machine starts it slowly). An
# EXIT trap the caller set before still runs after ours; one set after
# should call kd_xvfb_stop itself.
if [ -z "${DISPLAY:-}" ]; then
  kd_xvfb_log=$(mktemp)
  kd_xvfb_number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$kd_xvfb_number" >"$kd_xvfb_log" 2>&1 &
  kd_xvfb_pid=$!
  kd_xvfb_stop() {
    kill "$kd_xvfb_pid" 2>/dev/null || true
    wait "$kd_xvfb_pid" 2>/dev/null || true
    rm -f "$kd_xvfb_log" "$kd_xvfb_number"
  }
  # The caller's trap text, as `trap -p` quotes it, unquoted by eval.
  kd_xvfb_take_trap() { kd_xvfb_caller_trap=${3:-}; }
  kd_xvfb_caller_trap=
  eval "kd_xvfb_take_trap $(trap -p EXIT)"
  trap 'kd_xvfb_stop; eval "$kd_xvfb_caller_trap"' EXIT

  # The server writes its display number once it takes connections.
  kd_xvfb_display=
  for _ in $(seq $((${KD_XVFB_WAIT:-30} * 10))); do
    kill -0 "$kd_xvfb_pid" 2>/dev/null || break
    kd_xvfb_display=$(head -1 "$kd_xvfb_number")
    [ -n "$kd_xvfb_display" ] && break
    sleep 0.1
  done
  if [ -z "$kd_xvfb_display" ] || ! DISPLAY=":$kd_xvfb_display" xdpyinfo >/dev/null 2>&1; then
    echo "no display set, and a private Xvfb did not answer:" >&2
    cat "$kd_xvfb_log" >&2
    kd_xvfb_stop
    if [ -n "$kd_xvfb_caller_trap" ]; then
      trap -- "$kd_xvfb_caller_trap" EXIT
    else
      trap - EXIT
    fi
    return 1
  fi
  export DISPLAY=":$kd_xvfb_display"
  echo "no display set: using a private Xvfb on ${DISPLAY}"
fi
