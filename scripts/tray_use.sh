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

# shellcheck source-path=SCRIPTDIR source=desktop_session.sh
. "$here/scripts/desktop_session.sh" tray_use 0.3
session_needs Xvfb trayer xdotool ffmpeg
session_prepare "$build"
session_start_display

recorded_bytes() {
  find "$work/program/Media_Data" -type f -name '*.avi' -printf '%s\n' 2>/dev/null |
    awk '{ s += $1 } END { print s + 0 }'
}
session_start_tray
session_start_norvi

# Channel 1: camera on, recording.
press 669 59
press 675 91
press 675 121
within 10 test -n "$(find "$work/program/Media_Data" -name '*.avi' 2>/dev/null)" ||
  fail "channel 1 does not record"
shot 1_recording

tray_icon_menu() {
  tray_icon
  xdotool click 3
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
session_expect_clean_exit 300
grep -aq "program exit" "$work"/program/LOG/*.dat || fail "no \"program exit\" in the day log"
open_files="$(find "$work/program/Media_Data" -name '*.avi' | wc -l)"
named="$(find "$work/program/Media_Data" -name '*.VEXO' | wc -l)"
[ "$open_files" -eq 0 ] || fail "$open_files recordings left unnamed"
[ "$named" -ge 1 ] || fail "no named recording"
say "exit code 0, \"program exit\" logged, $named recordings named, none left open"
