#!/usr/bin/env bash
# Takes the help pages' pictures from the real program: starts the simulated
# logger and the program (a copy in a scratch folder, so it keeps its data
# there) under Xvfb, logs in as admin, opens each window through its menu and
# saves it to src/help/pages/images/<Page>.png, at most 640 pixels wide.
# Run it again when a window changes, then rebuild (the pictures are built
# into the program).
#   scripts/help-screenshots.sh [BUILD_DIR]   (default build; needs bin/kvr and bin/kvr1-sim)
# Environment: KVR_XVFB_DISPLAY (default 121), KVR_ADMIN_PASSWORD (kvrpw).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=$(realpath "${1:-build}")
OUT=$ROOT/src/help/pages/images
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh"; exit 1; }
done
[[ -x $BUILD_DIR/bin/kvr && -x $BUILD_DIR/bin/kvr1-sim ]] || { echo "build $BUILD_DIR first"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kvr-shots.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A scratch copy of the program: its folder is writable, so it is portable
# and its data (and the one-instance lock) stay in the scratch folder.
cp "$BUILD_DIR/bin/kvr" "$work/kvr"
link=$work/kvr1
printf '[Main]\r\nComPort=100\r\n[Ports]\r\nExtra=%s\r\n' "$link" >"$work/KVR.INI"
# Alarms from the simulator's traffic, for the alarm list's picture.
printf '[Alarms]\r\nDoorForcedOpen=1\r\nDoorForcedOpenActions=Notify\r\nDoorOpenTooLong=1\r\nKeypadLockout=1\r\nControllerOffline=1\r\nMailTo=guard@example.org\r\n' >>"$work/KVR.INI"
export TMPDIR=$work LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
"$BUILD_DIR/bin/kvr1-sim" --link "$link" --rate 30 --preload 40 --seed 7 --no-stdin >"$work/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -e $link ]] && break; sleep 0.1; done

export DISPLAY=:${KVR_XVFB_DISPLAY:-121}
Xvfb "$DISPLAY" -screen 0 1024x720x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$work/kvr" >"$work/kvr.log" 2>&1 &
pids+=($!)

# The window with this exact title, once it is there.
window() {
  local id=""
  for _ in $(seq 60); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1) && [[ -n $id ]] && break
    sleep 0.25
  done
  [[ -n $id ]] || { echo "no window \"$1\"" >&2; return 1; }
  echo "$id"
}
keys() { xdotool key --delay 120 "$@"; sleep 0.8; }
# Without a window manager nothing gives the focus back to the main window
# when a dialog closes: menu keys go to it explicitly.
menu() { xdotool windowfocus --sync "$mainId" 2>/dev/null || true; sleep 0.3; keys "$@"; }
shoot() { # shoot PAGE TITLE: save that window as PAGE.png
  local id
  id=$(window "$2") || return 1
  sleep 0.7
  import -window "$id" "$work/shot.png"
  convert "$work/shot.png" -resize '640x>' -strip "$OUT/$1.png"
  echo "$OUT/$1.png: $2"
}
shootMain() { # shoot PAGE with what is open over the main window (menus)
  local id
  id=$(window "$main")
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.png"
  convert "$work/shot.png" -resize '640x>' -strip "$OUT/$1.png"
  echo "$OUT/$1.png: main window"
}

shootFocused() { # shoot PAGE: the window that has the keyboard (the borderless about box)
  import -window "$(xdotool getwindowfocus)" "$work/shot.png"
  convert "$work/shot.png" -resize '640x>' -strip "$OUT/$1.png"
  echo "$OUT/$1.png: focused window"
}

mkdir -p "$OUT"
main="Calvex Event Logger Software"
mainId=$(window "$main")
sleep 3
keys Return # the first start's notice about the missing data file
sleep 6     # ONLINE, and the preloaded events in the list

# Login box, then logged in as admin.
xdotool windowfocus --sync "$mainId" 2>/dev/null || true
keys Return
shoot Login "Login"
xdotool type --delay 80 admin; keys Tab
xdotool type --delay 80 "${KVR_ADMIN_PASSWORD:-kvrpw}"; keys Return
sleep 3
shootMain MainWindow

menu alt+u d;    shoot Users "Users";                keys Escape
menu alt+s c;    shoot Controllers "Controllers";    keys Escape
menu alt+e a;    sleep 1; keys Return; shoot Events "Events"; keys Escape
menu alt+f p c;  shoot ColoursAndFont "Display Colors"; keys Escape
menu alt+e o s;  shoot AutoCheck "Set Auto Check Time"; keys Escape
menu alt+s t;    shoot ClockTransfer "Set Time & Date"; keys Escape
menu alt+s e;    shoot LoggedEvents "Events to be Logged"; keys Escape
menu alt+f o o Return; shoot Operators "Operators"; keys Escape
menu alt+s p;    sleep 0.5; shootMain PortSelection; keys Escape Escape Escape
menu alt+s a;    shoot AlarmSettings "Alarm Settings"; keys Escape
menu alt+e l;    shoot AlarmList "Alarms";           keys Escape
# The reports: the front entrance marked entry and the car park gate exit
# (Alt and a door's digit jump to it), then who is on site and the month.
menu alt+s d;    keys Down alt+7 Down Down; shoot DoorRoles "Door Roles"; keys Return
menu alt+e r s;  sleep 1; shoot Reports "On Site Now";  keys Escape
menu alt+e r a;  keys alt+w; sleep 2; shoot Attendance "Attendance"; keys Escape
menu alt+h a;    sleep 1; shootFocused About;        keys Escape
echo "done: $(ls "$OUT" | wc -l) pictures in $OUT"
