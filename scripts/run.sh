#!/usr/bin/env bash
# Sets up, builds and runs the program against the bundled KVR1 simulator.
# The simulator sits on a pseudo-terminal linked at build/bin/kvr1; the
# program finds it through [Ports] Extra in build/bin/KVR.INI. Without a
# display the program runs under Xvfb and a screenshot is saved now and then
# to build/run-screenshot.png.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh" -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCH=OFF
BIN="$BUILD_DIR/bin"
LINK="$BIN/kvr1"
INI="$BIN/KVR.INI"

# Point the program at the simulator, unless the settings already name ports.
if ! grep -qi '^Extra=' "$INI" 2>/dev/null; then
  if grep -qi '^\[Ports\]' "$INI" 2>/dev/null; then
    sed -i "s|^\[[Pp][Oo][Rr][Tt][Ss]\]\r\?$|&\nExtra=$LINK\r|" "$INI"
  else
    printf '[Ports]\r\nExtra=%s\r\n' "$LINK" >> "$INI"
  fi
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

"$BIN/kvr1-sim" --link "$LINK" --control "$BUILD_DIR/kvr1-sim.ctl" --rate "${KVR_SIM_RATE:-20}" --preload "${KVR_SIM_PRELOAD:-60}" \
  --seed "${KVR_SIM_SEED:-$RANDOM}" > "$BUILD_DIR/kvr1-sim.log" 2>&1 < /dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -e "$LINK" ]] && break; sleep 0.1; done
echo "kvr1-sim is on $(readlink "$LINK") (linked at $LINK); its log: $BUILD_DIR/kvr1-sim.log"
echo "Simulator commands (faults, controller answers, unplug): scripts/simctl help"

if [[ -z "${DISPLAY:-}" ]]; then
  export DISPLAY=:${KVR_XVFB_DISPLAY:-77}
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  echo "No display: running under Xvfb $DISPLAY; screenshots go to $BUILD_DIR/run-screenshot.png"
  ( while sleep 10; do import -window root "$BUILD_DIR/run-screenshot.png" 2>/dev/null || true; done ) &
  pids+=($!)
  # Nobody can click under Xvfb: answer the first start's data-file notice.
  ( sleep 4; xdotool key Return 2>/dev/null || true ) &
fi
"$BIN/kvr"
