#!/usr/bin/env bash
# Re-builds the four XM modules of the issue from their song sources.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tool="$(mktemp -d)/xmsong"
g++ -O2 -std=c++20 -Wall -Wextra -o "$tool" "$here"/song.cpp "$here"/synth.cpp "$here"/xm_writer.cpp
mkdir -p "$root/content/data/xm"
for k in 1 2 3 4; do
  "$tool" "$here/songs/module$k.song" "$root/content/data/xm/module$k.xm"
done
rm -rf "$(dirname "$tool")"
