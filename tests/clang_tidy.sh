#!/usr/bin/env bash
# Runs the checks of .clang-tidy over src/ (its headers with it), on every core; fails on any
# finding. The build's compile_commands.json comes from a configure-only build directory.
#   tests/clang_tidy.sh [BUILD_DIR]   (default build-tidy; CLANG_TIDY=... picks the binary)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-tidy}"
# The checks are kept clean with clang-tidy 14 (Debian 12); a newer one adds checks to the
# families .clang-tidy names.
tidy="${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}"
runner="$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)"
if [ -z "$tidy" ] || [ -z "$runner" ]; then
    echo "clang_tidy: clang-tidy and run-clang-tidy are needed (apt-get install clang-tidy)" >&2
    exit 2
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAMROVEX_TESTS=OFF >/dev/null
"$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$(nproc)" -quiet "$PWD/src/" \
    >"$build/clang-tidy.log" 2>&1 || {
    # The findings, without the per-file command lines and the counts of suppressed warnings.
    sed -r 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" |
        grep -v -e '^[^ ]*clang-tidy[^ ]* ' -e 'warnings\? generated' -e '^Suppressed' \
            -e 'Use -header-filter' -e 'NOLINT' >&2 || true
    echo "clang_tidy: findings above (all of them: $build/clang-tidy.log)" >&2
    exit 1
}
echo "clang_tidy: src/ is clean"
