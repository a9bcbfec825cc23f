#!/usr/bin/env bash
# Re-builds the four XM modules of the issue from their song sources into content/data/xm (or $1).
# Needs cmake and g++; builds the CMake target vqm_xmsong (see tools/generator.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/content/data/xm}"
. "$root/tools/generator.sh"
vqm_generator vqm_xmsong
mkdir -p "$out"
for k in 1 2 3 4; do
  "$vqm_tool" "$here/songs/module$k.song" "$out/module$k.xm"
done
