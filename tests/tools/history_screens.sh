#!/usr/bin/env bash
# Screens of the history tab in the desktop program, for looking at by eye:
#   STEPS='xdotool mousemove 71 81 click 1; sleep 2; import -window root $OUT/history.png' \
#     tests/headless-env --wm tests/tools/history_screens.sh
# Starts once (creating the database), seeds it with SEED (history_seed.sql), starts
# again, takes start.png, then runs the STEPS (xdotool clicks and screenshots).
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${BIN:-$ROOT/build/test/src/bin/mirtoai_desktop/mirtoai_desktop}
OUT=${OUT:-$ROOT/build/test/screenshots/history}
SEED=${SEED:-$ROOT/tests/tools/history_seed.sql}
mkdir -p "$OUT"
DB="$XDG_DATA_HOME/com.mirtoai.desktop/mirtoai.db"
cd "$HOME"  # save dialogs open here
"$BIN" > "$OUT/first.log" 2>&1 &
pid=$!
for i in $(seq 1 100); do [ -f "$DB" ] && break; sleep 0.1; done
sleep 2
kill $pid; wait $pid
sqlite3 "$DB" < "$SEED" || echo seed failed
"$BIN" > "$OUT/second.log" 2>&1 &
pid=$!
sleep 6
import -window root "$OUT/start.png"
eval "$STEPS"
kill $pid; wait $pid
