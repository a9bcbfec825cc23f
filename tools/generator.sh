# Sourced by the asset generators' wrappers (POSIX sh), which set root to the repository.
# vqm_generator TARGET builds that CMake target and sets vqm_tool to its path. The build tree is
# $VQM_BUILD_DIR when set (any configured tree of this project), otherwise build/generators,
# configured here on first use with the generators alone, so that they build even while an asset
# they make is missing. A lock keeps wrappers that run at once (the tests do) out of each other's way.
vqm_generator() {
    vqm_tree=${VQM_BUILD_DIR:-$root/build/generators}
    mkdir -p "$vqm_tree"
    vqm_lock=""
    if command -v flock >/dev/null 2>&1; then vqm_lock="flock $vqm_tree/.generators.lock"; fi
    if ! vqm_log=$($vqm_lock sh -c '
        if [ ! -f "$1/CMakeCache.txt" ]; then
            cmake -S "$2" -B "$1" -DCMAKE_BUILD_TYPE=Release -DVQM_TOOLS_ONLY=ON || exit 1
        fi
        cmake --build "$1" --target "$3" -j8' sh "$vqm_tree" "$root" "$1" 2>&1); then
        printf '%s\n' "$vqm_log" >&2
        echo "cannot build the generator $1 in $vqm_tree" >&2
        return 1
    fi
    vqm_tool=$vqm_tree/tools/$1
}
