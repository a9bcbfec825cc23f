#!/usr/bin/env bash
# Re-creates content/data/art/textfont.img and textfont.pal (or writes them into $1).
# Needs g++, pkg-config, libfreetype-dev and fonts-dejavu-core.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${1:-$root/content/data/art}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra $(pkg-config --cflags freetype2) "$here/make_textfont.cpp" \
    $(pkg-config --libs freetype2) -o "$work/make_textfont"
mkdir -p "$out"
"$work/make_textfont" "$out"
