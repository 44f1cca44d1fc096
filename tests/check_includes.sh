#!/usr/bin/env bash
# Every file of src/ and tests/ includes the standard library headers (C++ and C) it uses, rather
# than having them through another header: what a standard header brings in changes from one
# compiler or library release to the next (<gtest/gtest.h> brought <algorithm> with GoogleTest
# 1.12 and no longer does with 1.16). clang-tidy's misc-include-cleaner says so; the project's own
# headers and the system's POSIX and kernel headers are left to the compiler, as their own
# inclusions do not change under the project.
#
#   bash tests/check_includes.sh BUILD_DIR [--fix]
#
# BUILD_DIR holds the compile_commands.json of a configured build; a header is checked with the
# flags of a source beside it. --fix adds the missing includes (clang-format the files then).
# Needs clang-tidy 17 or later (Debian 13's); `make includes` runs it, and so does
# .ci/debian13.sh.
set -euo pipefail
build=$1
fix=()
[ "${2:-}" = --fix ] && fix=(--fix)
cd "$(dirname "$0")/.."

tidy=
for candidate in clang-tidy clang-tidy-{30..17}; do
  command -v "$candidate" >/dev/null 2>&1 || continue
  major=$("$candidate" --version | sed -n 's/.*LLVM version \([0-9]*\).*/\1/p' | head -n 1)
  if [ -n "$major" ] && [ "$major" -ge 17 ]; then
    tidy=$candidate
    break
  fi
done
if [ -z "$tidy" ]; then
  echo "check_includes: needs clang-tidy 17 or later for misc-include-cleaner (Debian 13 has it;" >&2
  echo "bash .ci/debian13.sh runs this check there)" >&2
  exit 1
fi
[ -f "$build/compile_commands.json" ] || { echo "check_includes: no $build/compile_commands.json" >&2; exit 1; }

# A header of the standard library is named as <vector> here, any other one by its full path: '/'
# leaves out all but the standard ones.
config="{Checks: '-*,misc-include-cleaner', WarningsAsErrors: '*', CheckOptions: {
  misc-include-cleaner.UnusedIncludes: false, misc-include-cleaner.IgnoreHeaders: '/.*'}}"
status=0
git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' |
  xargs -0 -P "$(nproc)" -n 1 "$tidy" -p "$build" --quiet --config="$config" "${fix[@]}" \
    2> >(grep -v -e ' generated\.$' -e '^\[[0-9]*/[0-9]*\] Processing file ' >&2) || status=$?
if [ "$status" -ne 0 ]; then
  echo "check_includes: a file uses a standard header it does not include (above; --fix adds them)" >&2
  exit 1
fi
echo "check_includes: every file includes the standard headers it uses"
