#!/usr/bin/env bash
# Sets up, builds the three programs and starts NORVI. Without a display it runs under a private
# Xvfb on a free display; without a camera it asks for synthetic ones.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build" --target=NORVI --target=Trendlomark --target=Lumvik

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
  where="a private Xvfb on display $DISPLAY (its messages: $state/xvfb.log; see it with e.g. x11vnc -display $DISPLAY)"
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"

"$here/build/program/NORVI.dll" &
norvi=$!
# Ctrl+C or a TERM to this script closes the recorder in order (it finishes its files).
trap 'kill -TERM $norvi 2>/dev/null || true' INT TERM
echo "run: NORVI (process $norvi) runs on $where."
echo "run: stop it with Ctrl+C here or: kill $norvi"
status=0
wait "$norvi" || status=$?
# A signal interrupts the first wait; the second waits for the recorder to finish closing.
if kill -0 "$norvi" 2>/dev/null; then
  wait "$norvi" || status=$?
fi
exit "$status"
