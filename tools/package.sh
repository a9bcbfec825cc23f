#!/usr/bin/env bash
# Builds the Debian package from the release tree and checks it: the desktop entry, the AppStream
# data, lintian and the man page. `tools/package.sh install` also installs it with apt, runs it
# from PATH and under Xvfb, removes it and checks that none of its files is left.
set -euo pipefail
cd "$(dirname "$0")/.."
VQM_EXTRA_PACKAGES="dpkg-dev lintian desktop-file-utils appstream appstream-util man-db xvfb xauth"
. tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target varnholtquillmere vqm_package_docs
rm -f build/release/varnholtquillmere_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/varnholtquillmere_*.deb)
echo "package: $deb"

desktop-file-validate app/varnholtquillmere.desktop
appstreamcli validate --no-net packaging/varnholtquillmere.metainfo.xml
appstream-util validate-relax --nonet packaging/varnholtquillmere.metainfo.xml
# Errors and warnings fail; the remaining informational tags are listed in the README.
lintian --fail-on error,warning --allow-root "$deb"
# The man page must render without a complaint from groff.
man_warnings=$(MANWIDTH=80 man -l --warnings packaging/varnholtquillmere.6 2>&1 >/dev/null || true)
if [ -n "$man_warnings" ]; then
  echo "man page: $man_warnings" >&2
  exit 1
fi
MANWIDTH=200 man -l packaging/varnholtquillmere.6 2>/dev/null | grep -q "varnholtquillmere - issue 40 of The Varnholtquillmere"
echo "package checks passed"

[ "${1:-}" = install ] || exit 0
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}')
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
# A user's PATH, as Debian's /etc/profile sets it: games live in /usr/games.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
PATH=$user_path varnholtquillmere --version
# A few seconds under an X server, then a polite end: the program must leave with 0.
PATH=$user_path SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1366x768x24" \
  bash -c 'varnholtquillmere --fresh & pid=$!; sleep 4; kill -TERM $pid; wait $pid'
echo "ran from PATH under Xvfb and ended with 0"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq varnholtquillmere >/dev/null
left=""
for f in $files; do
  if [ -e "$f" ]; then left="$left $f"; fi
done
if [ -n "$left" ]; then
  echo "left behind after removal:$left" >&2
  exit 1
fi
echo "removed; no file of the package is left"
