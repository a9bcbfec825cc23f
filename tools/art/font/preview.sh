#!/usr/bin/env bash
# Writes PNG previews of the committed text font into $1 (default /tmp/textfont-preview),
# drawn through the program's own colour tables.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${1:-/tmp/textfont-preview}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" "$here/preview_textfont.cpp" "$root/magazine/colour_tables.cpp" \
    "$root/display/image_io.cpp" -o "$work/preview_textfont"
mkdir -p "$out"
"$work/preview_textfont" "$root/content/data/art" "$out"
echo "previews in $out"
