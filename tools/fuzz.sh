#!/usr/bin/env bash
# Runs the fuzz targets: tools/fuzz.sh [psid|module|content|all] [SECONDS] [WORKERS]
# Each target starts from its committed seeds (tests/fuzz/corpus/NAME, made by
# tests/fuzz/make_corpus.py) and from the program's own files of its kind, read where they live
# (content/data/sid, xm, text), and keeps what it finds in build/fuzz/corpus/NAME; crashes and
# broken oracles are written to build/fuzz/crashes/. With WORKERS > 1 the target runs in that
# many processes (libFuzzer's fork mode). The last line per target gives its coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
seconds="${2:-60}"
workers="${3:-1}"
VQM_EXTRA_PACKAGES="clang libclang-rt-14-dev"
. tools/deps.sh
cmake --preset fuzz >/dev/null
if [ "$which" = all ]; then targets="psid module content"; else targets="$which"; fi
for t in $targets; do cmake --build --preset fuzz -j6 --target "fuzz_$t"; done
mkdir -p build/fuzz/crashes
parallel=""
if [ "$workers" -gt 1 ]; then parallel="-fork=$workers"; fi
builtin_psid=content/data/sid
builtin_module=content/data/xm
builtin_content=content/data/text
for t in $targets; do
  mkdir -p "build/fuzz/corpus/$t"
  builtin="builtin_$t"
  echo "== fuzz_$t for $seconds s, $workers worker(s)"
  build/fuzz/fuzz_"$t" $parallel -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/crashes/"$t"- "build/fuzz/corpus/$t" "tests/fuzz/corpus/$t" "${!builtin}" >build/fuzz/"$t".log 2>&1 || true
  grep -E '^(#[0-9]+ +DONE|#[0-9]+: cov:|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|Done)' \
    build/fuzz/"$t".log | tail -n 4 || true
  if ls build/fuzz/crashes/"$t"-* >/dev/null 2>&1; then
    echo "fuzz_$t found a crash: $(ls build/fuzz/crashes/"$t"-*)"
    exit 1
  fi
done
