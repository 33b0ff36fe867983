# Sourced: starts a private Xvfb on a free display when none is set, and stops
# it when the sourcing script exits.
if [ -z "${DISPLAY:-}" ]; then
  kd_display=99
  while [ -e "/tmp/.X${kd_display}-lock" ] || [ -e "/tmp/.X11-unix/X${kd_display}" ]; do
    kd_display=$((kd_display + 1))
  done
  Xvfb ":${kd_display}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  kd_xvfb_pid=$!
  trap 'kill "$kd_xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY=":${kd_display}"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  echo "no display set: using a private Xvfb on ${DISPLAY}"
fi
