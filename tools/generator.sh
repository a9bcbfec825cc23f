# Sourced by the asset generators' wrappers (POSIX sh), which set root to the repository.
# vqm_generator TARGET builds that CMake target and sets vqm_tool to its path. The build tree is
# $VQM_BUILD_DIR when set (any configured tree of this project), otherwise build/generators,
# configured here on first use with the generators alone, so that they build even while an asset
# they make is missing. A lock keeps wrappers that run at once (the tests do) out of each other's way.
vqm_generator() {
    vqm_tree=${VQM_BUILD_DIR:-$root/build/generators}
    mkdir -p "$vqm_tree"
    if ! vqm_log=$(vqm_build_generator "$1" 2>&1 9>"$vqm_tree/.generators.lock"); then
        printf '%s\n' "$vqm_log" >&2
        echo "cannot build the generator $1 in $vqm_tree" >&2
        return 1
    fi
    vqm_tool=$vqm_tree/tools/$1
}

vqm_build_generator() {
    if command -v flock >/dev/null 2>&1; then flock 9 || return 1; fi
    if [ ! -f "$vqm_tree/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$vqm_tree" -DCMAKE_BUILD_TYPE=Release -DVQM_TOOLS_ONLY=ON || return 1
    fi
    cmake --build "$vqm_tree" --target "$1" -j8
}
