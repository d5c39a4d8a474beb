#!/usr/bin/env bash
# scripts/run.sh on a machine without a display, used the way it tells a new user to: it names a
# VNC address; a VNC viewer there (scripts/vnc_look.py speaking the viewer's protocol) sees the
# password prompt, types the password, and then sees the main window. What the viewer shows is
# checked against the display's own pixels. A SIGTERM to run.sh then ends NORVI with exit code
# 0 and takes its display and VNC server with it.
# Usage: scripts/headless_run.sh [build-folder]    (exit 77: a needed tool is missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"

# shellcheck source-path=SCRIPTDIR source=desktop_session.sh
. "$here/scripts/desktop_session.sh" headless_run 0.4
session_needs Xvfb x11vnc xdotool ffmpeg python3 md5sum
session_prepare "$build"
rm -f "$shots"/headless_run_*.png
unset DISPLAY

bash "$here/scripts/run.sh" --program "$program" >"$work/run.out" 2>&1 &
norvi=$! # run.sh: a TERM to it closes NORVI in order
within 30 grep -q 'runs on a private Xvfb' "$work/run.out" ||
  fail "run.sh did not start NORVI: $(cat "$work/run.out")"
port="$(sed -n 's/.* at localhost:\([0-9]*\) .*/\1/p' "$work/run.out" | head -n1)"
DISPLAY="$(sed -n 's/.*private Xvfb on display \(:[0-9]*\) .*/\1/p' "$work/run.out")"
[ -n "$port" ] || fail "run.sh names no VNC address: $(cat "$work/run.out")"
[ -n "$DISPLAY" ] || fail "run.sh names no display: $(cat "$work/run.out")"
export DISPLAY
say "run.sh: NORVI on display $DISPLAY, VNC at localhost:$port"

# The checksum of a rectangle (x, y, width, height of the screen) as the viewer and as the
# display show it, the pointer left out (the VNC server draws it into the picture for a viewer
# that cannot draw it itself, where it stands).
through_vnc() { python3 "$here/scripts/vnc_look.py" "$port" grab "$@" | md5sum | cut -d' ' -f1; }
on_display() {
  ffmpeg -loglevel error -f x11grab -draw_mouse 0 -video_size "$3x$4" -i "$DISPLAY+$1,$2" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1
}
same_through_vnc() { [ "$(through_vnc "$@")" = "$(on_display "$@")" ]; }
# x y width height of a window on the screen.
rectangle() {
  local X Y WIDTH HEIGHT
  # shellcheck disable=SC2034 # getwindowgeometry also sets these
  local SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

within 30 visible '^User Confirmation$' || fail "no password prompt on the display"
read -r x y w h <<<"$(rectangle "$(window '^User Confirmation$')")"
xdotool mousemove 0 0
# The caret blinks: the two pictures agree once both catch the same phase.
within 10 same_through_vnc "$x" "$y" "$w" "$h" || fail "the VNC viewer does not show the prompt"
shot 1_prompt
say "the VNC viewer shows the password prompt"

python3 "$here/scripts/vnc_look.py" "$port" click $((x + w / 2)) $((y + h / 2))
python3 "$here/scripts/vnc_look.py" "$port" type plumo
within 30 visible '^VEXO DVR _' || fail "the password typed through VNC did not open the window"
read -r x y _ _ <<<"$(rectangle "$(main_window)")"
xdotool mousemove 0 0
# The side panel's buttons: still while the clock and the panes move.
within 10 same_through_vnc $((x + 652)) $((y + 46)) 140 150 ||
  fail "the VNC viewer does not show the main window"
shot 2_main_window
say "the password typed through VNC opened the main window, which the viewer shows"

kill -TERM "$norvi"
session_expect_clean_exit 300
python3 "$here/scripts/vnc_look.py" "$port" grab 0 0 1 1 >/dev/null 2>&1 &&
  fail "the VNC server outlived run.sh"
xdotool getmouselocation >/dev/null 2>&1 && fail "the display outlived run.sh"
say "a SIGTERM to run.sh ended NORVI with exit code 0, its display and its VNC server"
