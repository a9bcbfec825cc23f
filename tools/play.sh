#!/usr/bin/env bash
# Builds the magazine (release) and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target varnholtquillmere
exec build/release/varnholtquillmere
