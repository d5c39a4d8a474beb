#!/usr/bin/env bash
# Sets up, builds the three programs and starts NORVI. Without a display it runs under a private
# Xvfb on a free display, shown by a VNC server on this machine (x11vnc, no password, reached
# from this machine only): NORVI asks for its password there first. Without a camera it asks for
# synthetic ones.
# Usage: scripts/run.sh [--program FOLDER]
#   --program FOLDER   runs the NORVI of a built program folder as it is (no set-up, no build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$here/build/program"
if [ "${1:-}" = "--program" ]; then
  program="$(cd "$2" && pwd)"
else
  "$here/scripts/setup.sh" "$here/build" --target=NORVI --target=Trendlomark --target=Lumvik
fi

if ! ls /dev/video* >/dev/null 2>&1; then
  export NORVI_SYNTHETIC_CAMERAS="${NORVI_SYNTHETIC_CAMERAS:-4}"
fi

where="display ${DISPLAY:-}"
if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number to the file given by -displayfd.
  state="$(mktemp -d -t norvi-xvfb.XXXXXX)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" 2>"$state/xvfb.log" &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$state"' EXIT
  for _ in $(seq 100); do
    [ -s "$state/display" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
      echo "run: Xvfb did not start:" >&2
      cat "$state/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$state/display" ]; then
    echo "run: Xvfb gave no display number within 10 s:" >&2
    cat "$state/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$state/display")"
  where="a private Xvfb on display $DISPLAY (its messages: $state/xvfb.log)"
  if command -v x11vnc >/dev/null; then
    # It takes the first free port from 5900 on and says which ("PORT=5901").
    x11vnc -display "$DISPLAY" -localhost -nopw -forever -shared \
      >"$state/vnc.port" 2>"$state/vnc.log" &
    vnc=$!
    trap 'kill $vnc $xvfb 2>/dev/null || true; wait $vnc $xvfb 2>/dev/null || true; rm -rf "$state"' EXIT
    for _ in $(seq 100); do
      grep -q '^PORT=' "$state/vnc.port" && break
      kill -0 "$vnc" 2>/dev/null || break
      sleep 0.1
    done
    port="$(sed -n 's/^PORT=//p' "$state/vnc.port")"
    if [ -n "$port" ]; then
      echo "run: NORVI shows its window, and first its password prompt, to a VNC viewer on this"
      echo "run: machine at localhost:$port (e.g. vncviewer localhost::$port; from elsewhere tunnel"
      echo "run: it first: ssh -L $port:localhost:$port THIS-MACHINE, then view localhost::$port)."
      where="$where, shown by VNC at localhost:$port"
    else
      echo "run: the VNC server did not start (its messages: $state/vnc.log)" >&2
    fi
  else
    echo "run: x11vnc is not installed (scripts/setup.sh installs it): nothing shows NORVI's" >&2
    echo "run: window or its password prompt on display $DISPLAY" >&2
  fi
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"

"$program/NORVI.dll" &
norvi=$!
# Ctrl+C or a TERM to this script closes the recorder in order (it finishes its files).
signalled=0
trap 'signalled=1; kill -TERM $norvi 2>/dev/null || true' INT TERM
echo "run: NORVI (process $norvi) runs on $where."
echo "run: stop it with Ctrl+C here or: kill $norvi"
status=0
wait "$norvi" || status=$?
# A signal interrupts the first wait; the second waits for the recorder to finish closing and
# gives its exit code.
if [ "$signalled" -eq 1 ]; then
  status=0
  wait "$norvi" || status=$?
fi
exit "$status"
