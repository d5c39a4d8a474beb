#!/usr/bin/env bash
# NORVI's main window used as a user does, under a private Xvfb with a notification area
# (trayer), four synthetic cameras and xdotool clicks:
#  1. ROTATE from an enlarged channel 1: the name over the big picture follows the channel
#     shown ("CH1", then "CH2"), checked on the screen's pixels against the split view;
#  2. channel 2's motion sounds the alarm; stopping channel 1's recording silences it (the
#     sound log that NORVI_SOUND_LOG names ends with "stop");
#  3. the tray tip with camera 1 on, channel 2 detecting motion and cameras 3 and 4 off: its
#     pixels are those of a tip drawn with the expected text (tools/tip_probe);
#  4. REC on channel 4, reserved for 23 o'clock today, shows the reservation notice; a SIGTERM
#     then closes in order: exit code 0, "program exit" is the log's last line, and no
#     recording was begun behind the notice (no file of channel 4, every file holds frames).
# Screenshots of each step go to <build>/screenshots/window_use_*.png. Every wait is bounded;
# the exit code is 0 only when every check held.
# Usage: scripts/window_use.sh [build-folder]    (exit 77: a needed tool is missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"

# shellcheck source-path=SCRIPTDIR source=desktop_session.sh
. "$here/scripts/desktop_session.sh" window_use 0.4
session_needs Xvfb trayer xdotool xprop xwininfo ffmpeg ffprobe md5sum
session_prepare "$build"
rm -f "$shots"/window_use_*.png
weekday=$(($(date +%w) + 1)) # 1 = Sunday
# Only channel 2's object moves; its alarm sounds. Rotation every 5 seconds. Channel 4 is
# reserved for the last hour of today, so its reservation always lies ahead.
printf '%s\r\n' "[OPTION]" "RotationTime=5" "[CH2MOTION]" "SOUND=1" "[CH4]" \
  "FUNCTION$weekday=1" "STARTTIME-$weekday=23" "ENDTIME1-$weekday=100" \
  "ENDTIME2-$weekday=24" >"$program/DERUDUZI.dll"
export NORVI_SYNTHETIC_MOTION="1:none,3:none,4:none" NORVI_SOUND_LOG="$work/sound.log"
session_start_display

# A checksum of the pixels of a rectangle of the main window (client x, y, width, height).
pixels() {
  local X Y
  # shellcheck disable=SC2034 # getwindowgeometry also sets these
  local WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
  ffmpeg -loglevel error -f x11grab -video_size "$3x$4" -i "$DISPLAY+$((X + $1)),$((Y + $2))" \
    -frames:v 1 -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1
}
# The name labels of channels 1 and 2 above the panes (from the window's layout).
name1() { pixels 56 4 107 14; }
name2() { pixels 530 4 107 14; }
alarm_picture() { pixels 6 561 34 34; }
# Side panel buttons.
channel() { press $((669 + ($1 - 1) * 36)) 59; }
camera_on() { press 675 91; }
rec() { press 675 121; }
motion() { press 723 121; }
rotate() { press 675 151; }
tray_button() { press 100 578; }
sound_calls() { cat "$work/sound.log" 2>/dev/null || true; }
# The visible tool tip window of a process, if it shows one.
tip_of() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
# The size and a checksum of the pixels of a process's tool tip; fails without one.
tip_pixels() {
  local id sum X Y WIDTH HEIGHT
  # shellcheck disable=SC2034 # getwindowgeometry also sets these
  local SCREEN WINDOW
  id="$(tip_of "$1")" || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")" || return 1
  sum="$(ffmpeg -loglevel error -f x11grab -video_size "${WIDTH}x$HEIGHT" -i "$DISPLAY+$X,$Y" \
    -frames:v 1 -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1)" || return 1
  echo "${WIDTH}x$HEIGHT $sum"
}
# NORVI's icon is in the notification area: a window of NORVI's that the area took in.
icon_embedded() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$norvi" 2>/dev/null); do
    xwininfo -id "$id" -tree 2>/dev/null | grep 'Parent window id' | grep -vq 'the root window' &&
      return 0
  done
  return 1
}
last_sound_is() { [ "$(sound_calls | tail -n1 | cut -d' ' -f1)" = "$1" ]; }

session_start_tray
session_start_norvi

say "cameras 1 and 2 on"
for ch in 1 2; do
  channel "$ch"
  camera_on
done
sleep 1
shot 1_split
split1="$(name1)"
split2="$(name2)"

say "channel 1 enlarged by a double click, then ROTATE"
xdotool mousemove --window "$(main_window)" 167 150 click --repeat 2 --delay 80 1
sleep 1
[ "$(name1)" = "$split1" ] || fail "enlarged channel 1 does not show its name"
[ "$(name2)" != "$split2" ] || fail "channel 2's name stands over channel 1's picture"
shot 2_enlarged_ch1
rotate
within 10 visible '^Circulation$' || fail "no rotation notice"
xdotool windowfocus --sync "$(window '^Circulation$')" key Return
within 5 bash -c "! xdotool search --onlyvisible --name '^Circulation$' | grep -q ." ||
  fail "the rotation notice stays"
# The step comes 5 seconds after the notice was taken; channel 2 then stands alone, named.
shows_channel2_alone() { [ "$(name2)" = "$split2" ] && [ "$(name1)" != "$split1" ]; }
within 10 shows_channel2_alone ||
  fail "after the rotation step channel 2's name is not shown alone (name 1 $(name1), name 2 $(name2))"
say "the rotation shows channel 2 under its own name"
shot 3_rotated_ch2
rotate # stops the rotation: the split view with every name
sleep 1
if [ "$(name1)" != "$split1" ] || [ "$(name2)" != "$split2" ]; then
  fail "names missing after ROTATE off"
fi

say "channel 1 records, channel 2 detects motion: the alarm sounds"
channel 1
rec
within 10 test -n "$(find "$program/Media_Data" -name '*.avi' 2>/dev/null)" ||
  fail "channel 1 does not record"
channel 2
motion
within 30 last_sound_is play || fail "no alarm sound: $(sound_calls)"
sleep 1
lit="$(alarm_picture)"
shot 4_alarm_sounding
say "REC stop on channel 1"
channel 1
rec
within 5 last_sound_is stop || fail "stopping the recording left the alarm sounding: $(sound_calls)"
sleep 0.5
[ "$(alarm_picture)" != "$lit" ] || fail "the alarm picture stays lit"
shot 5_alarm_silenced
say "sound log: $(sound_calls | tr '\n' '|')"

say "tray: camera 1 on, channel 2 detecting motion, cameras 3 and 4 off"
tray_button
within 10 bash -c "! xdotool search --onlyvisible --name '^VEXO DVR _' | grep -q ." ||
  fail "the window did not hide"
within 10 icon_embedded || fail "no icon in the notification area"
tray_icon
within 10 tip_of "$norvi" || fail "no tip over the icon"
shot 6_tray_tip
# The same tip drawn by Qt with the text the user must read, in the font NORVI takes.
"$build/tools/norvi_tip_probe" $'VEXO DVR\nCH1 : ON\nCH2 : Motion\nCH3 : OFF\nCH4 : OFF' \
  200 300 >/dev/null 2>&1 &
probe=$!
within 10 tip_of "$probe" || fail "the tip probe shows no tip"
same_tips() {
  local shown expected
  shown="$(tip_pixels "$norvi")" && expected="$(tip_pixels "$probe")" && [ "$shown" = "$expected" ]
}
within 5 same_tips || fail "the tray tip does not read as expected (see window_use_6_tray_tip.png)"
kill "$probe" 2>/dev/null || true
wait "$probe" 2>/dev/null || true
say "the tray tip reads: VEXO DVR, CH1 : ON, CH2 : Motion, CH3 : OFF, CH4 : OFF"
tray_icon
xdotool click --repeat 2 --delay 120 1 # a double click opens the window
within 10 visible '^VEXO DVR _' || fail "a double click on the icon did not bring the window back"
sleep 1

say "REC on channel 4, reserved for later today: the notice, then SIGTERM"
channel 4
camera_on
sleep 1
rec
within 10 visible '^4Ch$' || fail "no reservation notice"
shot 7_schedule_notice
kill -TERM "$norvi"
session_expect_clean_exit 200
log="$(cat "$program"/LOG/*.dat | tr -d '\r' | grep -av '^$')"
echo "$log" | tail -n1 | grep -aq "SYS- program exit$" ||
  fail "\"program exit\" is not the last line: $(echo "$log" | tail -n3)"
echo "$log" | grep -aq "CH4-Video recording start" && fail "channel 4 began recording"
[ -z "$(find "$program/Media_Data" -name '*.avi')" ] || fail "a recording was left unnamed"
[ -z "$(find "$program/Media_Data" -path '*/CH4/*' -type f)" ] || fail "a file of channel 4"
named=0
while IFS= read -r -d '' file; do
  frames="$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$file" || echo 0)"
  [ "${frames:-0}" -gt 0 ] 2>/dev/null || fail "a recording without frames: $file"
  named=$((named + 1))
done < <(find "$program/Media_Data" -name '*.VEXO' -print0)
[ "$named" -ge 1 ] || fail "no named recording"
say "exit code 0, \"program exit\" last, no recording of channel 4, $named named recordings" \
  "all with frames"
