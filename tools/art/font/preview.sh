#!/usr/bin/env bash
# Writes PNG previews of the text font in content/data/art into $1 (default /tmp/textfont-preview),
# drawn by the program's own glyph renderer and colour tables. Builds vqm_preview_textfont in
# $VQM_BUILD_DIR (default build/release, configured with its preset on first use).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${1:-/tmp/textfont-preview}"
tree="${VQM_BUILD_DIR:-$root/build/release}"
if [ ! -f "$tree/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset release >/dev/null)
  tree="$root/build/release"
fi
cmake --build "$tree" --target vqm_preview_textfont -j6 >/dev/null
mkdir -p "$out"
"$tree/vqm_preview_textfont" "$root/content/data/art" "$out"
echo "previews in $out"
