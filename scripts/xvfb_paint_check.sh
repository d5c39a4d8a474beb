#!/usr/bin/env bash
# Under a bare Xvfb (no window manager, no backing store), reads the screen with xwd the way a
# screen grabber or VNC server does, and tells how much of each newly opened window reads
# black: first for plain Qt widgets (tools/plain_window_probe: a window, a message box over it,
# a menu), then for NORVI (signed in, channel 1 on, the exit question, the pane's menu).
# Pictures of the screen go to <build>/screenshots/xvfb_<step>.png.
# Usage: scripts/xvfb_paint_check.sh [build-folder]   (needs Xvfb, xdotool, xwd, python3)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
cmake --build "$build" -j4 --target NORVI norvi_plain_window_probe >/dev/null
work="$(mktemp -d -t norvi-paint.XXXXXX)"
mkdir -p "$work/config" "$work/runtime" "$build/screenshots"
chmod 700 "$work/runtime"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
program=""
trap '[ -n "$program" ] && kill $program 2>/dev/null; sleep 1; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb

# shot STEP [NAME X Y WIDTH HEIGHT]...: the mean grey of each rectangle (0 is black) and a PNG.
shot() {
  xwd -root -silent >"$work/screen.xwd"
  python3 - "$work/screen.xwd" "$build/screenshots/xvfb_$1.png" "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
width, height, depth, bpl = header[4], header[5], header[11] // 8, header[12]
pixels = data[len(data) - bpl * height:]  # the image is the file's tail
def rgb(x, y):
    at = y * bpl + depth * x
    b, g, r = pixels[at], pixels[at + 1], pixels[at + 2]
    return r, g, b
rows = [b"\0" + b"".join(bytes(rgb(x, y)) for x in range(width)) for y in range(height)]
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(sys.argv[2], "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
step, places = sys.argv[3], sys.argv[4:]
found = []
for i in range(0, len(places), 5):
    name, x0, y0, w, h = places[i], *map(int, places[i + 1:i + 5])
    grey = [sum(rgb(x, y)) / 3 for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)]
    found.append(f"{name} mean grey {sum(grey) / len(grey):.0f}")
print(f"{step}: " + ", ".join(found))
PY
}
# The rectangle of the first window named NAME: "NAME X Y WIDTH HEIGHT".
place() {
  local id
  id="$(xdotool search --name "^$1\$" | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$2 $X $Y $WIDTH $HEIGHT"
}

"$build/tools/norvi_plain_window_probe" 2>/dev/null &
program=$!
sleep 2
# shellcheck disable=SC2046
shot plain_qt $(place "plain main" window) $(place "plain box" message_box) \
  $(xdotool search --class norvi_plain_window_probe | while read -r id; do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      [ "$WIDTH" -lt 200 ] && [ "$HEIGHT" -lt 100 ] && [ "$HEIGHT" -gt 10 ] && echo "menu $X $Y $WIDTH $HEIGHT"
    done | head -n1)
wait $program || true

cp -r "$build/program" "$work/program"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  NORVI_SYNTHETIC_CAMERAS=4 "$work/program/NORVI.dll" >"$work/norvi.log" 2>&1 &
program=$!
sleep 4
shot password $(place "User Confirmation" prompt)
xdotool type --delay 50 plumo
xdotool key Return
sleep 4
main="$(place "VEXO DVR _ Keldo Zirazer Co.,Ltd." window)"
read -r _ mx my _ _ <<<"$main"
xdotool mousemove $((mx + 650)) $((my + 58)) click 1   # CH1
sleep 0.5
xdotool mousemove $((mx + 655)) $((my + 90)) click 1   # ON
sleep 2
shot live $main
xdotool mousemove $((mx + 138)) $((my + 578)) click 1  # exit: the question box
sleep 1
shot exit_question $main "message_box_area" $((mx + 300)) $((my + 245)) 150 50
xdotool key Escape
sleep 1
xdotool mousemove $((mx + 167)) $((my + 145)) click 3  # the pane's menu
sleep 1
shot pane_menu $main "menu_area" $((mx + 167)) $((my + 145)) 150 100
xdotool key Escape
