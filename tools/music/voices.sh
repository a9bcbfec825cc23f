#!/bin/sh
# voices.sh FILE.sid... : each voice's level relative to the whole mix (and its part below
# 250 Hz), to check that the lead sits on top and the bass is present. Builds the small
# program against the release build's SID library the first time.
set -e
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN="$ROOT/build/release/vqm-voices"
LIB="$ROOT/build/release/sid/libvqm_sid.a"
[ -f "$LIB" ] || { echo "build the release preset first" >&2; exit 2; }
if [ ! -x "$BIN" ] || [ "$ROOT/tools/music/voices.cpp" -nt "$BIN" ] || [ "$LIB" -nt "$BIN" ]; then
    g++ -std=c++20 -O2 -I"$ROOT" "$ROOT/tools/music/voices.cpp" "$LIB" -o "$BIN"
fi
for f in "$@"; do "$BIN" "$f" 120; done
