#!/usr/bin/env bash
# Builds the magazine as a web page, build/web/index.html, with Debian's emscripten. SDL2, libxmp
# and zlib come from Debian's source packages and are built once into build/web-deps/prefix; the
# build's own tools (vqm_embed, vqm_textc) run from a native build in build/web-host.
# Nothing is fetched but Debian's packages; a second run only rebuilds what changed.
# `tools/web.sh check` then plays the page in headless Chromium against the desktop's frames
# (web/check_page.py; VQM_WEB_SECONDS of music, 60 by default) and keeps what it saw in build/web-check.
# VQM_JOBS (6) is the number of build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check=0
[ "${1:-}" = check ] && check=1
VQM_EXTRA_PACKAGES="emscripten dpkg-dev ${VQM_EXTRA_PACKAGES:-}"
[ $check = 1 ] && VQM_EXTRA_PACKAGES="$VQM_EXTRA_PACKAGES chromium python3-websocket python3-pil"
. tools/deps.sh
# emcc's JavaScript modules are Debian's; the node on PATH may come from elsewhere.
export NODE_PATH=/usr/share/nodejs
jobs=${VQM_JOBS:-6}
deps=$root/build/web-deps
prefix=$deps/prefix
mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/apt/parts" "$deps/src" "$prefix"

# apt on a private source list, lists and cache, so the machine's own package lists stay as they are.
apt_private() {
  apt-get -q -o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts="$deps/apt/parts" \
    -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache" \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

fetch_source() {  # fetch_source PACKAGE: unpacks Debian's source of PACKAGE, prints its folder
  local dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$1-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt_private source "$1" >&2)
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$1-*" | head -n 1)
  fi
  [ -n "$dir" ] || { echo "web.sh: no source of $1" >&2; exit 1; }
  echo "$dir"
}

# The Debian mirror and release apt is set up with on this machine, for the sources beside them.
debian_release() { . /etc/os-release && echo "${VERSION_CODENAME:-bookworm}"; }
debian_mirror() {
  local release uri=""
  release=$(debian_release)
  if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
    uri=$(awk -v r="$release" '/^URIs:/ {u = $2} /^Suites:/ {for (i = 2; i <= NF; i++) if ($i == r && u != "") {print u; exit}}' \
      /etc/apt/sources.list.d/*.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk -v r="$release" '$1 == "deb" {for (i = 2; i < NF; i++) if ($i ~ /^[a-z]+:\/\// && $(i + 1) == r) {print $i; exit}}' \
      /etc/apt/sources.list)
  fi
  echo "$uri"
}

if [ ! -f "$prefix/lib/libSDL2.a" ] || [ ! -f "$prefix/lib/libxmp.a" ] || [ ! -f "$prefix/lib/libz.a" ]; then
  mirror=${VQM_DEBIAN_MIRROR:-$(debian_mirror)}
  [ -n "$mirror" ] || { echo "web.sh: no Debian mirror in apt's sources; set VQM_DEBIAN_MIRROR" >&2; exit 1; }
  cat >"$deps/apt/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $(debian_release) main
EOF
  apt_private update -qq
fi

if [ ! -f "$prefix/lib/libSDL2.a" ]; then
  echo "web.sh: SDL2 for emscripten"
  sdl=$(fetch_source libsdl2)
  emcmake cmake -S "$sdl" -B "$deps/sdl2-build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF >/dev/null
  cmake --build "$deps/sdl2-build" -j"$jobs" >/dev/null
  cmake --install "$deps/sdl2-build" >/dev/null
fi

if [ ! -f "$prefix/lib/libxmp.a" ]; then
  echo "web.sh: libxmp for emscripten"
  xmp=$(fetch_source libxmp)
  (cd "$xmp" && emconfigure ./configure --host=wasm32-unknown-emscripten --enable-static --disable-shared \
    --prefix="$prefix" >/dev/null && emmake make -j"$jobs" static >/dev/null)
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  cp "$xmp/include/xmp.h" "$prefix/include/"
  version=$(sed -n 's/^Version: *//p' "$xmp/libxmp.pc" 2>/dev/null || true)
  cat >"$prefix/lib/pkgconfig/libxmp.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libxmp
Description: Module player library, built for emscripten
Version: ${version:-4.5.0}
Libs: -L\${libdir} -lxmp
Cflags: -I\${includedir}
EOF
  cp "$xmp/lib/libxmp.a" "$prefix/lib/"
fi

if [ ! -f "$prefix/lib/libz.a" ]; then
  echo "web.sh: zlib for emscripten"
  zlib=$(fetch_source zlib)
  (cd "$zlib" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
    emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
fi

echo "web.sh: the build's own tools, native"
cmake -S . -B build/web-host -DCMAKE_BUILD_TYPE=Release -DVQM_BUILD_TESTS=OFF -DVQM_BUILD_BENCH=OFF >/dev/null
cmake --build build/web-host -j"$jobs" --target vqm_embed vqm_textc >/dev/null

echo "web.sh: the page"
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
ls -l build/web/index.html
[ $check = 1 ] || exit 0

echo "web.sh: the page in headless Chromium"
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target vqm-session vqm_bench >/dev/null
/usr/bin/python3 web/check_page.py build/web build/release build/web-check "${VQM_WEB_SECONDS:-60}"
