#!/usr/bin/env bash
# A second start of NORVI while its window is hidden in the notification area, as a user does
# it under a private Xvfb with a tray (trayer): the tray button hides the window, another
# window (xmessage) takes its place and the input focus, and NORVI is started again. The second
# process exits with 0 and the first window is back: mapped, above the other window, holding
# the input focus, and its pixels on the screen are its own again (the same as before it was
# hidden, where the cover showed other ones).
# Screenshots of each step go to <build>/screenshots/second_start_use_*.png.
# Usage: scripts/second_start_use.sh [build-folder]    (exit 77: a needed tool is missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"

# shellcheck source-path=SCRIPTDIR source=desktop_session.sh
. "$here/scripts/desktop_session.sh" second_start_use 0.3
session_needs Xvfb trayer xdotool ffmpeg md5sum xwininfo xmessage
session_prepare "$build"
rm -f "$shots"/second_start_use_*.png
session_start_display
session_start_tray
session_start_norvi

id="$(main_window)"
geometry() {
  local X Y WIDTH HEIGHT
  # shellcheck disable=SC2034 # getwindowgeometry also sets these
  local SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "${WIDTH}x$HEIGHT+$X+$Y"
}
place="$(geometry)"
# A checksum of the window's title strip (the names and the product line, which do not change)
# in the screenshot of step $1.
strip() {
  local x y
  x="$(echo "$place" | cut -d+ -f2)"
  y="$(echo "$place" | cut -d+ -f3)"
  ffmpeg -loglevel error -i "$shots/second_start_use_$1.png" -vf "crop=600:20:$x:$y" \
    -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1
}
mapped() { xwininfo -id "$id" | grep -q 'Map State: IsViewable'; }
has_focus() { [ "$(xdotool getwindowfocus)" = "$id" ]; }
# Whether NORVI's window lies above the cover: the root's children are listed top first.
above_cover() {
  xwininfo -root -children | awk -v norvi="$(printf '0x%x' "$id")" -v cover="$1" '
    $1 == norvi { print "norvi"; exit } $1 == cover { print "cover"; exit }' | grep -q norvi
}

shot 1_shown
shown="$(strip 1_shown)"

say "tray button"
press 100 578
within 10 bash -c "! xdotool search --onlyvisible --name '^VEXO DVR _' | grep -q ." ||
  fail "the window did not hide"
mapped && fail "the hidden window is still mapped"
# Another program where the window was, holding the input focus.
xmessage -geometry "$place" "another program" 2>/dev/null &
cover_pid=$!
trap 'kill "$cover_pid" 2>/dev/null || true; finish' EXIT
within 10 xdotool search --onlyvisible --name '^xmessage$' || fail "no cover window"
cover="$(printf '0x%x' "$(window '^xmessage$')")"
xdotool windowfocus --sync "$cover"
sleep 1.5 # the tray icon is embedded and the notice has gone its way
shot 2_covered
[ "$(strip 2_covered)" != "$shown" ] || fail "the cover does not hide the window's place"

say "second start"
started=$(date +%s%N)
code=0
"$program/NORVI.dll" >"$work/second.out" 2>&1 || code=$?
took=$((($(date +%s%N) - started) / 1000000))
[ "$code" -eq 0 ] || fail "the second start ended with $code: $(cat "$work/second.out")"
alive || fail "the first recorder died"
within 10 mapped || fail "the window stays hidden after a second start"
within 5 above_cover "$cover" || fail "the window is not above the other program"
within 5 has_focus || fail "the window did not get the input focus ($(xdotool getwindowfocus))"
sleep 0.5 # painted
shot 3_in_front
[ "$(strip 3_in_front)" = "$shown" ] || fail "the screen does not show the window"
say "second start ended with 0 after $took ms; the window is mapped, in front, focused and shown"

say "Exit"
press 137 578
within 10 visible '^VEXO DVR Exit$' || fail "no exit question"
xdotool windowfocus --sync "$(window '^VEXO DVR Exit$')" key Return
session_expect_clean_exit 300
say "exit code 0"
