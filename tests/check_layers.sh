#!/usr/bin/env bash
# The layering rule of src/: a folder includes only its own headers, those of the folders below
# it (platform < screen < dialogs < store < editor < utilities < print < app), the data-only state
# headers (marked "Data-only state") and the shell's entry points, app/shell.h. Host system
# headers are included only in platform/. Prints every include that breaks the rule.
set -u
src="${1:-$(dirname "$0")/../src}"
order=(platform screen dialogs store editor utilities print app)
rank() {
    local i
    for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}
posix='^#include <(unistd|fcntl|dirent|termios|signal|poll|pwd|grp|spawn|sys/[a-z_]+)\.h>'
broken=0
for dir in "${order[@]}"; do
    mine=$(rank "$dir")
    for file in "$src/$dir"/*.h "$src/$dir"/*.cpp; do
        [ -e "$file" ] || continue
        while IFS= read -r line; do
            header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
            folder=${header%%/*}
            theirs=$(rank "$folder")
            [ "$theirs" -le "$mine" ] && continue
            [ "$header" = app/shell.h ] && continue
            grep -q '^// Data-only state' "$src/$header" 2>/dev/null && continue
            echo "${file#"$src"/}: includes $header (${folder} is above ${dir})"
            broken=1
        done < <(grep -E '^#include "' "$file")
        if [ "$dir" != platform ]; then
            while IFS= read -r line; do
                echo "${file#"$src"/}: $line (host calls belong in platform/)"
                broken=1
            done < <(grep -E "$posix" "$file")
        fi
    done
done
exit $broken
