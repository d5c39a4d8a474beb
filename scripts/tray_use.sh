#!/usr/bin/env bash
# NORVI used through a real notification area, as a user does: under a private Xvfb with a
# tray (trayer), four synthetic cameras and xdotool clicks. Channel 1 records; the tray button
# hides the window; a right click on the icon and Open bring it back while the recording grows;
# the icon's Exit closes in order: exit code 0, "program exit" logged, no file left unnamed.
# Screenshots of each step go to <build>/screenshots/tray_use_*.png.
# Usage: scripts/tray_use.sh [build-folder]    (exit 77: a needed tool is missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"

for tool in Xvfb trayer xdotool ffmpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "tray_use: $tool is not installed; skipped" >&2
    exit 77
  fi
done

work="$(mktemp -d)"
shots="$build/screenshots"
mkdir -p "$shots" "$work/home" "$work/config" "$work/run"
chmod 700 "$work/run"
norvi=""
tray=""
xvfb=""
finish() {
  for pid in "$norvi" "$tray" "$xvfb"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap finish EXIT

# A private program folder, registry and runtime folder: nothing of a running recorder or of
# the build is touched, and the single-instance check sees no other recorder.
cp -r "$build/program" "$work/program"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb NORVI_SYNTHETIC_CAMERAS=4

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"

say() { echo "tray_use: $*"; }
shot() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
    "$shots/tray_use_$1.png" || true
}
fail() {
  echo "tray_use: FAILED: $*" >&2
  shot failure
  [ -f "$work/norvi.out" ] && tail -n 20 "$work/norvi.out" >&2
  exit 1
}
# Waits up to $1 seconds for the command to succeed.
within() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
visible() { xdotool search --onlyvisible --name "$1" | head -n1 | grep -q .; }
window() { xdotool search --onlyvisible --name "$1" | head -n1; }
main_window() { window '^VEXO DVR _'; }
# Clicks a point of the main window (its client coordinates).
press() { xdotool mousemove --window "$(main_window)" "$1" "$2" click 1; sleep 0.3; }
recorded_bytes() {
  find "$work/program/Media_Data" -type f -name '*.avi' -printf '%s\n' 2>/dev/null |
    awk '{ s += $1 } END { print s + 0 }'
}
alive() { kill -0 "$norvi" 2>/dev/null; }

trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --transparent false >/dev/null 2>&1 &
tray=$!
within 10 xdotool search --onlyvisible --class trayer || fail "no notification area"

"$work/program/NORVI.dll" >"$work/norvi.out" 2>&1 &
norvi=$!
within 20 visible '^User Confirmation$' || fail "no password prompt"
xdotool windowfocus --sync "$(window '^User Confirmation$')" type --delay 30 plumo
xdotool key Return
within 20 visible '^VEXO DVR _' || fail "no main window"
sleep 1

# Channel 1: camera on, recording.
press 669 59
press 675 91
press 675 121
within 10 test -n "$(find "$work/program/Media_Data" -name '*.avi' 2>/dev/null)" ||
  fail "channel 1 does not record"
shot 1_recording

tray_icon_menu() {
  local tw
  tw="$(xdotool search --onlyvisible --class trayer | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$tw")"
  # shellcheck disable=SC2153 # X, Y, WIDTH, HEIGHT come from getwindowgeometry
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 0.8
}

say "tray button"
press 100 578
within 10 bash -c "! xdotool search --onlyvisible --name '^VEXO DVR _' | grep -q ." ||
  fail "the window did not hide"
sleep 1.5 # the icon is embedded
shot 2_in_tray
say "right click on the icon, Open"
tray_icon_menu
shot 3_menu
xdotool key Down Return
within 10 visible '^VEXO DVR _' || fail "Open did not bring the window back"
sleep 1
alive || fail "the recorder died after Open"
before="$(recorded_bytes)"
sleep 2
after="$(recorded_bytes)"
alive || fail "the recorder died after Open"
[ "$after" -gt "$before" ] || fail "the recording stopped growing ($before -> $after bytes)"
say "window back, recorder alive, recording grew from $before to $after bytes"
shot 4_opened

say "tray button, right click on the icon, Exit"
press 100 578
within 10 bash -c "! xdotool search --onlyvisible --name '^VEXO DVR _' | grep -q ." ||
  fail "the window did not hide again"
sleep 1.5
tray_icon_menu
xdotool key Down Down Return
within 10 visible '^VEXO DVR Exit$' || fail "no exit question"
shot 5_exit_question
xdotool windowfocus --sync "$(window '^VEXO DVR Exit$')" key Return
for _ in $(seq 300); do
  alive || break
  sleep 0.1
done
alive && fail "the recorder did not end"
code=0
wait "$norvi" || code=$?
norvi=""
[ "$code" -eq 0 ] || fail "exit code $code"
grep -aq "program exit" "$work"/program/LOG/*.dat || fail "no \"program exit\" in the day log"
open_files="$(find "$work/program/Media_Data" -name '*.avi' | wc -l)"
named="$(find "$work/program/Media_Data" -name '*.VEXO' | wc -l)"
[ "$open_files" -eq 0 ] || fail "$open_files recordings left unnamed"
[ "$named" -ge 1 ] || fail "no named recording"
say "exit code 0, \"program exit\" logged, $named recordings named, none left open"
