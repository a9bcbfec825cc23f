#!/bin/sh
# Rebuilds the intro's big font: content/data/art/scrollfont.img and scrollfont.pal.
# Needs g++, pkg-config, FreeType (libfreetype-dev) and the DejaVu fonts (fonts-dejavu-core).
# usage: tools/art/scrollfont/make.sh [OUTDIR [PREVIEW.pgm]]
set -e
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../../content/data/art}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/make_scrollfont" "$here/make_scrollfont.cpp" \
    $(pkg-config --cflags --libs freetype2)
mkdir -p "$out"
"$work/make_scrollfont" "$font" "$out/scrollfont.img" "$out/scrollfont.pal" $2
