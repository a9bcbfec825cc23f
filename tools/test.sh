#!/usr/bin/env bash
# Builds everything and runs every test. With an argument, uses that preset instead of release
# (asan for AddressSanitizer + UndefinedBehaviorSanitizer, tsan for ThreadSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
. tools/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset"
