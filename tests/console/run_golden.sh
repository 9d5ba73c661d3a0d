#!/usr/bin/env bash
# run_golden.sh GOLDEN TOOL [ARG...]: runs a console tool in a fresh folder with
# LC_ALL=C and compares its standard output, standard error and exit code byte
# for byte with GOLDEN.stdout, GOLDEN.stderr and GOLDEN.code. "@WORK@" in an
# argument is that folder. SETUP, when set, runs there first (with KEYS, the
# test build's update-key folder).
set -uo pipefail
golden=$1 tool=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
if [ -n "${SETUP:-}" ]; then
  bash -euo pipefail -c "$SETUP" || { echo "setup failed"; exit 2; }
fi
args=()
for arg in "$@"; do args+=("${arg//@WORK@/$work}"); done
LC_ALL=C "$tool" "${args[@]}" >"$work/.stdout" 2>"$work/.stderr"
echo $? >"$work/.code"
status=0
for part in stdout stderr code; do
  expected="$golden.$part"
  [ -f "$expected" ] || expected=/dev/null
  if ! cmp -s "$expected" "$work/.$part"; then
    echo "$part differs from $golden.$part:"
    diff <(od -c "$expected") <(od -c "$work/.$part") | head -20
    status=1
  fi
done
exit $status
