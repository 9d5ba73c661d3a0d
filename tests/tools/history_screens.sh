#!/usr/bin/env bash
# Screens of the history tab in the desktop program, for looking at by eye:
#   STEPS='xdotool mousemove 71 81 click 1; sleep 2; import -window root $OUT/history.png' \
#     tests/headless-env --wm tests/tools/history_screens.sh
# Starts once (creating the database), seeds it with SEED (history_seed.sql), starts
# again, takes start.png, then runs the STEPS (xdotool clicks and screenshots).
# LOCALE=id-ID (or en-US) is the installer's language for the run. With
# FAKE_AI=1 the OpenAI service is parlune_fake_ai at $AI (STEPS queue its
# answers: curl -d '{...}' "$AI/__fake/answer?path=/v1/responses") and an
# OpenAI key stands in the keyring.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${BIN:-$ROOT/build/test/src/bin/mirtoai_desktop/mirtoai_desktop}
OUT=${OUT:-$ROOT/build/test/screenshots/history}
SEED=${SEED:-$ROOT/tests/tools/history_seed.sql}
mkdir -p "$OUT"
if [ -n "${LOCALE:-}" ]; then
  echo "$LOCALE" > "$(dirname "$BIN")/installer-locale.txt"
  trap 'rm -f "$(dirname "$BIN")/installer-locale.txt"' EXIT
fi
if [ "${FAKE_AI:-0}" = 1 ]; then
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  "$ROOT/build/test/tests/parlune_fake_ai" --port "$port" > "$OUT/fake_ai.log" 2>&1 &
  fake=$!
  export AI="http://127.0.0.1:$port" PARLUNE_TEST_OPENAI_ORIGIN="http://127.0.0.1:$port"
  printf sk-test | secret-tool store --label=key xdg:schema mirtoai-desktop.GenericCredential \
    service mirtoai-desktop username openai_api_key
fi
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
[ -n "${fake:-}" ] && kill "$fake"
