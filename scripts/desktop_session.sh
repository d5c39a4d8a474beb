# shellcheck shell=bash
# Shared by the scripts that use NORVI as a user does: a private Xvfb with a notification area
# (trayer), a private copy of the program folder, NORVI signed in, and the helpers to look at
# the screen and click. Everything started here ends when the script exits.
# Sourced with two arguments: the prefix of the messages and screenshots, and the seconds to
# rest after each click. The sourcing script then calls, in order:
#   session_needs TOOL...   exits 77 when a tool is missing
#   session_prepare BUILD   the work folder, the clean-up, the program copy, the environment
#   session_start_display   Xvfb; DISPLAY is set
#   session_start_tray      trayer, shown
#   session_start_norvi     NORVI started, the password typed, the main window shown
# and, once the script has asked NORVI to end, session_expect_clean_exit.
# Between session_prepare and session_start_norvi the script may change "$program" and export
# more of NORVI's environment.

session_name="$1"
press_rest="$2"

session_needs() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$session_name: $tool is not installed; skipped" >&2
      exit 77
    fi
  done
}

norvi=""
tray=""
xvfb=""
work=""
finish() {
  local pid
  for pid in "$norvi" "$tray" "$xvfb"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  [ -z "$work" ] || rm -rf "$work"
}

session_prepare() {
  work="$(mktemp -d)"
  shots="$1/screenshots"
  mkdir -p "$shots" "$work/home" "$work/config" "$work/run"
  chmod 700 "$work/run"
  trap finish EXIT
  # A private program folder, registry and runtime folder: nothing of a running recorder or
  # of the build is touched, and the single-instance check sees no other recorder.
  cp -r "$1/program" "$work/program"
  program="$work/program"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
  export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb NORVI_SYNTHETIC_CAMERAS=4
}

session_start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || {
    echo "$session_name: FAILED: Xvfb did not start" >&2
    exit 1
  }
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

say() { echo "$session_name: $*"; }
shot() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
    "$shots/${session_name}_$1.png" || true
}
fail() {
  echo "$session_name: FAILED: $*" >&2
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
press() {
  xdotool mousemove --window "$(main_window)" "$1" "$2" click 1
  sleep "$press_rest"
}
alive() { kill -0 "$norvi" 2>/dev/null; }
# Waits up to $1 tenths of a second for NORVI to end; fails unless it ended with exit code 0.
session_expect_clean_exit() {
  for _ in $(seq "$1"); do
    alive || break
    sleep 0.1
  done
  alive && fail "the recorder did not end"
  local code=0
  wait "$norvi" || code=$?
  norvi=""
  [ "$code" -eq 0 ] || fail "exit code $code"
}
# Moves the pointer onto the middle of the notification area, where NORVI's icon sits.
tray_icon() {
  local X Y WIDTH HEIGHT tw
  # shellcheck disable=SC2034 # getwindowgeometry also sets SCREEN and WINDOW
  local SCREEN WINDOW
  tw="$(xdotool search --onlyvisible --class trayer | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$tw")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

start_tray() {
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false >/dev/null 2>&1 &
  tray=$!
}
session_start_tray() {
  start_tray
  if ! within 10 xdotool search --onlyvisible --class trayer; then
    # A loaded machine: one more try before giving up.
    kill "$tray" 2>/dev/null || true
    wait "$tray" 2>/dev/null || true
    start_tray
    within 20 xdotool search --onlyvisible --class trayer || fail "no notification area"
  fi
}

session_start_norvi() {
  "$program/NORVI.dll" >"$work/norvi.out" 2>&1 &
  norvi=$!
  within 20 visible '^User Confirmation$' || fail "no password prompt"
  xdotool windowfocus --sync "$(window '^User Confirmation$')" type --delay 30 plumo
  xdotool key Return
  within 20 visible '^VEXO DVR _' || fail "no main window"
  sleep 1
}
