#!/bin/sh
# Rebuilds the intro's big font: content/data/art/scrollfont.img and scrollfont.pal.
# Needs cmake, g++, pkg-config, FreeType (libfreetype-dev) and the DejaVu fonts
# (fonts-dejavu-core); builds the CMake target vqm_scrollfont (see tools/generator.sh).
# usage: tools/art/scrollfont/make.sh [OUTDIR [PREVIEW.pgm]]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:-$root/content/data/art}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
. "$root/tools/generator.sh"
vqm_generator vqm_scrollfont
mkdir -p "$out"
"$vqm_tool" "$font" "$out/scrollfont.img" "$out/scrollfont.pal" $2
