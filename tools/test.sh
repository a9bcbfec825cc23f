#!/usr/bin/env bash
# Builds everything and runs every test. With an argument, uses that preset instead of release
# (asan for AddressSanitizer + UndefinedBehaviorSanitizer, tsan for ThreadSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
# The asset generators' own tools, so the tests can check that they re-create the committed files;
# an X server, a pointer driver, a screenshot tool and a window manager for the real window's
# smoke test.
VQM_EXTRA_PACKAGES="libfreetype-dev fonts-dejavu-core python3 python3-numpy python3-pil cc65
  xvfb xdotool x11-utils imagemagick openbox"
. tools/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
if [ "$preset" = tsan ]; then
  # ThreadSanitizer watches the code that has threads: the two players, their devices and the
  # restarts; the long single-threaded soaks add nothing there but time.
  ctest --preset tsan -L 'sid|music|audio|soak' -E '^Soak\.'
else
  ctest --preset "$preset"
fi
