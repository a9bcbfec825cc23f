#!/bin/sh
# Process CPU time per presented frame of the program on its magazine screen, against the minimal
# SDL2 presenter (bench/presenter), one after the other on the same Xvfb screen.
#   tools/speed.sh [WIDTHxHEIGHT ...]        default: 1920x1080 1366x768
# BUILD (default build/release) is the build tree; MEASURE (default 10) the seconds counted;
# PROGRAM (default the build's varnholtquillmere) another build of the program to hold against it.
# VSYNC=0 runs both without vsync (SDL_RENDER_VSYNC=0); the program keeps 60 frames a second by its timer.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
measure=${MEASURE:-10}
counter=$(pwd)/$build/vqm_present_count.so
program=${PROGRAM:-$build/varnholtquillmere}
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "speed.sh: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done
for f in "$counter" "$build/vqm_min_presenter" "$program"; do
    [ -e "$f" ] || { echo "speed.sh: $f is missing; build first" >&2; exit 1; }
done
if [ "${VSYNC:-1}" = 0 ]; then export SDL_RENDER_VSYNC=0; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A display number nobody uses.
n=90
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done

field() { awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' "$1"; }

for size in ${@:-1920x1080 1366x768}; do
    Xvfb :$n -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    i=0
    while [ ! -e /tmp/.X11-unix/X$n ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    export DISPLAY=:$n

    LD_PRELOAD=$counter VQM_COUNT_AFTER=2 VQM_COUNT_OUT=$work/min.txt \
        "$build/vqm_min_presenter" $((2 + measure))

    # The intro is left by a click after 3 s; the colour bands take 3 s more; counting starts on the
    # magazine screen, and SIGTERM ends the program through its shutdown.
    LD_PRELOAD=$counter VQM_COUNT_AFTER=7 VQM_COUNT_OUT=$work/prog.txt \
        "$program" >"$work/prog.log" 2>&1 &
    prog=$!
    sleep 3
    xdotool click 1
    sleep $((4 + measure))
    kill -TERM $prog
    wait $prog || echo "speed.sh: the program ended with $?" >&2
    kill $xvfb
    wait $xvfb 2>/dev/null || true

    m=$(field "$work/min.txt" cpu_ms_per_frame)
    p=$(field "$work/prog.txt" cpu_ms_per_frame)
    printf '%s  presenter %s ms/frame at %s fps, program %s ms/frame at %s fps, ratio %s  (%s, vsync %s)\n' \
        "$size" "$m" "$(field "$work/min.txt" fps)" "$p" "$(field "$work/prog.txt" fps)" \
        "$(awk -v a="$p" -v b="$m" 'BEGIN { printf "%.2f", a / b }')" \
        "$(field "$work/prog.txt" renderer)" "$(field "$work/prog.txt" vsync)"
done
