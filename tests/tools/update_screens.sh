#!/usr/bin/env bash
# The update dialog in the desktop program of a test build, for looking at by eye:
#   tests/headless-env --wm tests/tools/update_screens.sh
# Serves a release signed with the build's test key over loopback HTTPS, starts
# the program against it and takes dialog.png once the automatic check (3 s
# after start) has opened the dialog; STEPS may click and take more.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/test}
BIN=${BIN:-$BUILD/src/bin/mirtoai_desktop/mirtoai_desktop}
OUT=${OUT:-$BUILD/screenshots/updates}
VERSION=${VERSION:-0.2.52}
mkdir -p "$OUT"
site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
cd "$site"
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 2>/dev/null
installer="Parlune_${VERSION}_x64-setup.exe"
mkdir -p "www/downloads/$VERSION" www/updates
head -c 200000 /dev/urandom > "www/downloads/$VERSION/$installer"
minisign -S -s "$BUILD/update-keys/test.key" -m "www/downloads/$VERSION/$installer" -x sig \
  -t "timestamp:1	file:$installer	version:$VERSION" > /dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
origin="https://127.0.0.1:$port"
python3 - "$origin" "$VERSION" "$installer" > www/updates/latest.json <<'PY'
import base64, hashlib, json, sys
origin, version, name = sys.argv[1:4]
data = open(f"www/downloads/{version}/{name}", "rb").read()
print(json.dumps({"version": version, "notes": "Perbaikan kecil dan pembaruan keamanan.\nTranskrip lebih cepat.",
                  "platforms": {"windows-x86_64": {"url": f"{origin}/downloads/{version}/{name}",
                                                   "signature": base64.b64encode(open("sig", "rb").read()).decode()}},
                  "download": {"sha256": hashlib.sha256(data).hexdigest(), "size": len(data)}}))
PY
(cd www && exec python3 -c "
import http.server, ssl
server = http.server.HTTPServer(('127.0.0.1', $port), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain('../cert.pem', '../key.pem')
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()" > "$OUT/site.log" 2>&1) &
server=$!
# A data folder whose set-up is done (as tests/desktop_gui/set_up_user.h seeds
# it), so the settings page mounts instead of the first-run wizard.
DATA="$XDG_DATA_HOME/com.mirtoai.desktop"
mkdir -p "$DATA"
config='{"profileId":null,"sourceLanguage":"English","answerLanguage":"English","translationLanguage":"Indonesian","translations":false,"answerStyle":"natural","answerLength":"balanced","mode":"interview","accessMode":"ownKey","codingLanguage":"Python","interviewPlanId":null,"knowledgeIds":[],"setupVersion":1,"answerMode":"automatic","generationLimit":0,"transcriptionTerms":[]}'
sqlite3 "$DATA/mirtoai.db" "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
  INSERT OR REPLACE INTO settings VALUES ('assistant_config', '$config');" || echo seed failed
PARLUNE_TEST_UPDATE_ORIGIN=$origin PARLUNE_TEST_UPDATE_CA=$site/cert.pem "$BIN" > "$OUT/desktop.log" 2>&1 &
pid=$!
sleep 9
import -window root "$OUT/dialog.png"
eval "${STEPS:-}"
kill $pid; wait $pid
kill $server; wait $server 2>/dev/null
