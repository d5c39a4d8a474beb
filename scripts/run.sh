#!/usr/bin/env bash
# Sets up, builds and starts NORVI. Without a display it runs under a private Xvfb; without a
# camera it asks for synthetic ones.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"

if ! ls /dev/video* >/dev/null 2>&1; then
  export NORVI_SYNTHETIC_CAMERAS="${NORVI_SYNTHETIC_CAMERAS:-4}"
fi
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  export DISPLAY=:77
  sleep 1
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
"$here/build/program/NORVI.dll"
