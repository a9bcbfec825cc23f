#!/usr/bin/env bash
# Shows that the fuzz targets' oracles can fail: tools/fuzz-faults.sh [SECONDS]
# Plants one known fault per target in a copy of this tree (build/fuzz-faults/src), builds the
# targets there and runs each from its seeds for up to SECONDS (default 300). Every planted fault
# must be caught; the script says how fast, and exits 1 when one was not.
#   fuzz_psid    the play call is given the init routine's instruction bound
#   fuzz_module  the notes reported are those of the row after the audible one
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
VQM_EXTRA_PACKAGES="clang libclang-rt-14-dev"
. tools/deps.sh
work="$PWD/build/fuzz-faults"
rm -rf "$work/src" "$work/crashes"
mkdir -p "$work/src" "$work/crashes"
git ls-files -z | xargs -0 tar -cf - | tar -xf - -C "$work/src"

# plant FILE FROM TO: replaces the text FROM, which must be there once, by TO.
plant() {
  python3 - "$work/src/$1" "$2" "$3" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
if text.count(old) != 1:
    sys.exit(f"cannot plant the fault: {old!r} is not in {path} exactly once")
open(path, "w").write(text.replace(old, new))
PY
}
plant sid/sid_machine.cpp "RunRoutine(m.playAddress, 0, kMaxPlayInstructions)" \
  "RunRoutine(m.playAddress, 0, kMaxRoutineInstructions)"
plant music/module_player.cpp "static_cast<int>(at & 0xFFFF), channel)" "static_cast<int>(at & 0xFFFF) + 1, channel)"

(cd "$work/src" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j6 --target fuzz_psid fuzz_module >/dev/null)
failed=0
for t in psid module; do
  case $t in psid) builtin=content/data/sid ;; module) builtin=content/data/xm ;; esac
  mkdir -p "$work/corpus/$t"
  start=$(date +%s)
  "$work/src/build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$work/crashes/$t-" "$work/corpus/$t" "tests/fuzz/corpus/$t" "$builtin" >"$work/$t.log" 2>&1 || true
  took=$(($(date +%s) - start))
  if ls "$work/crashes/$t-"* >/dev/null 2>&1; then
    echo "fuzz_$t: the planted fault was caught after $took s ($(ls "$work/crashes/$t-"* | head -n 1))"
  else
    echo "fuzz_$t: the planted fault was NOT caught in $seconds s (log: $work/$t.log)"
    failed=1
  fi
done
exit $failed
