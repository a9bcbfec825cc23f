#!/usr/bin/env bash
# Re-creates content/data/art/textfont.img and textfont.pal (or writes them into $1).
# Needs cmake, g++, pkg-config, libfreetype-dev and fonts-dejavu-core; builds the CMake target
# vqm_textfont (see tools/generator.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${1:-$root/content/data/art}"
. "$root/tools/generator.sh"
vqm_generator vqm_textfont
mkdir -p "$out"
"$vqm_tool" "$out"
