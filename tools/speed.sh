#!/bin/sh
# The program on its magazine screen against the minimal SDL2 presenter (bench/presenter), one
# after the other on the same Xvfb screen, RUNS times each: process CPU time per presented frame,
# frames a second, process start to the first presented frame, peak resident memory, and for the
# program process start to its first intro frame. Prints the medians and their ratios.
#   tools/speed.sh [WIDTHxHEIGHT ...]        default: 1366x768 1920x1080 2560x1440 3840x2160
# BUILD (default build/release) is the build tree; MEASURE (default 10) the seconds counted; RUNS
# (default 5) the runs of each per size; PROGRAM (default the build's varnholtquillmere) another
# build of the program to hold against it.
# VSYNC=0 runs both without vsync (SDL_RENDER_VSYNC=0); the program keeps 60 frames a second by its timer.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
measure=${MEASURE:-10}
runs=${RUNS:-5}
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
# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "?"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "?"; else printf "%.2f", a / b }'; }
now() { date +%s.%N; }

for size in ${@:-1366x768 1920x1080 2560x1440 3840x2160}; do
    Xvfb :$n -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    i=0
    while [ ! -e /tmp/.X11-unix/X$n ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    export DISPLAY=:$n
    : >"$work/min.all"
    : >"$work/prog.all"

    run=1
    while [ $run -le "$runs" ]; do
        LD_PRELOAD=$counter VQM_COUNT_AFTER=2 VQM_COUNT_OUT=$work/min.txt VQM_COUNT_T0=$(now) \
            "$build/vqm_min_presenter" $((2 + measure))
        cat "$work/min.txt" >>"$work/min.all"

        # The intro is left by a click after 3 s; the colour bands take 3 s more; counting starts on
        # the magazine screen, and SIGTERM ends the program through its shutdown.
        # A state folder of its own, so the reader's place is neither read nor overwritten (an
        # older build under PROGRAM may not know --fresh).
        XDG_STATE_HOME=$work/state LD_PRELOAD=$counter VQM_COUNT_AFTER=7 VQM_COUNT_OUT=$work/prog.txt \
            VQM_COUNT_T0=$(now) "$program" >"$work/prog.log" 2>&1 &
        prog=$!
        sleep 3
        xdotool click 1
        sleep $((4 + measure))
        kill -TERM $prog
        wait $prog || echo "speed.sh: the program ended with $?" >&2
        cat "$work/prog.txt" >>"$work/prog.all"
        run=$((run + 1))
    done
    kill $xvfb
    wait $xvfb 2>/dev/null || true

    for k in cpu_ms_per_frame fps first_frame_s intro_frame_s max_rss_mb; do
        eval "m_$k=\$(field \"\$work/min.all\" $k | median)"
        eval "p_$k=\$(field \"\$work/prog.all\" $k | median)"
    done
    # shellcheck disable=SC2154 # set by the eval above
    {
        printf '%s  medians of %s runs (%s, vsync %s)\n' "$size" "$runs" \
            "$(field "$work/prog.txt" renderer)" "$(field "$work/prog.txt" vsync)"
        printf '  cpu per frame  presenter %s ms, program %s ms, ratio %s\n' \
            "$m_cpu_ms_per_frame" "$p_cpu_ms_per_frame" "$(ratio "$p_cpu_ms_per_frame" "$m_cpu_ms_per_frame")"
        printf '  frames a second  presenter %s, program %s, ratio %s\n' "$m_fps" "$p_fps" "$(ratio "$p_fps" "$m_fps")"
        printf '  start to first frame  presenter %s s, program %s s, ratio %s; to the first intro frame %s s\n' \
            "$m_first_frame_s" "$p_first_frame_s" "$(ratio "$p_first_frame_s" "$m_first_frame_s")" "$p_intro_frame_s"
        printf '  peak memory  presenter %s MB, program %s MB, ratio %s\n' \
            "$m_max_rss_mb" "$p_max_rss_mb" "$(ratio "$p_max_rss_mb" "$m_max_rss_mb")"
    }
done
