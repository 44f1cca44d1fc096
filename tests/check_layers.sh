#!/usr/bin/env bash
# The layering rule of src/: a folder includes only its own headers and those of the folders
# below it (platform < store < utilities < print < screen < dialogs < editor < commands < app),
# the order in which CMakeLists.txt links their libraries, so that a call up a layer does not
# link either. Nothing calls back up: what a lower folder needs of a higher one is passed down
# to it (the editor's shortcut runner) or returned (a command's Reaction). A header whose record
# other folders read (the program's shared state) is named below, so that a new one is a
# decision made here.
# Host system headers are included only in platform/. Inside platform/ the same rule holds for
# its rooms (platform_rooms, lowest first; the files at platform/ itself, such as reset.h, stand
# above them all), and no two of its files include each other. Prints every include that breaks
# a rule.
set -u
src="${1:-$(dirname "$0")/../src}"
order=(platform store utilities print screen dialogs editor commands app)
# base: leaf utilities (clock, ascii, text mode, memory, code page ...) and the host seam;
# fs: the DOS file services; state: the program's own state files; terminal: screen, keys and
# sound on the terminal; printer: the spooler.
platform_rooms=(base fs state terminal printer)
shared=(
    screen/video_setup.h     # Video: the adapter and the cell grid
    store/config_block.h     # Config: the options in force
    platform/base/critical.h      # CriticalErrorFlag
    dialogs/key_input.h      # Keys: LastKey, KeyAscii, KeyScan
    store/directory_state.h  # Directory: CurrentPath, ConfigHandle, NotesHandle
    store/edit_view.h        # EditView: the editor's place in the FileTable
    store/file_table.h       # Files: the FileTable
    editor/list_view.h       # ListView: RulersShown
    print/notes_report.h     # PrinterSetFlag, Printing: SelectionLine
)
rank() {
    local i
    for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}
is_shared() {
    local s
    for s in "${shared[@]}"; do [ "$s" = "$1" ] && return 0; done
    return 1
}
# An instance that is not const, declared for other files to use.
state='^extern +(std::)?[A-Za-z_][A-Za-z0-9_:]* +\*?[A-Za-z_][A-Za-z0-9_]* *(\[[^]]*\])? *;'
posix='^#include <(unistd|fcntl|dirent|termios|signal|poll|pwd|grp|spawn|sys/[a-z_]+)\.h>'
broken=0
# The libraries link in the same order (CMakeLists.txt), so the linker refuses what this refuses.
cmake_list() {
    sed -nE "s/^set\($1 (.*)\)$/\1/p" "$src/../CMakeLists.txt"
}
if [ "$(cmake_list TAMROVEX_FOLDERS)" != "${order[*]}" ] ||
    [ "$(cmake_list TAMROVEX_PLATFORM_ROOMS)" != "${platform_rooms[*]}" ]; then
    echo "CMakeLists.txt links the folders as '$(cmake_list TAMROVEX_FOLDERS)' and platform's rooms as" \
        "'$(cmake_list TAMROVEX_PLATFORM_ROOMS)'; the layers here are '${order[*]}' and '${platform_rooms[*]}'"
    broken=1
fi
for header in "${shared[@]}"; do
    [ -e "$src/$header" ] && continue
    echo "$header: named as a shared header but missing"
    broken=1
done
# The rank of a platform file's room by its path below platform/ (the top for platform/ itself,
# -1 for a folder that is not a room).
room_rank() {
    local path=$1 i
    case "$path" in */*) ;; *) echo "${#platform_rooms[@]}"; return ;; esac
    for i in "${!platform_rooms[@]}"; do
        [ "${platform_rooms[$i]}" = "${path%%/*}" ] && { echo "$i"; return; }
    done
    echo -1
}
declare -A platform_includes # "from to" (files below platform/, extension dropped) -> 1
while IFS= read -r file; do
    path=${file#"$src"/platform/}
    mine=$(room_rank "$path")
    if [ "$mine" -lt 0 ]; then
        echo "platform/$path: in a folder that is not one of platform's rooms (${platform_rooms[*]})"
        broken=1
        continue
    fi
    while IFS= read -r header; do
        target=${header#platform/}
        theirs=$(room_rank "$target")
        if [ "$theirs" -gt "$mine" ]; then
            echo "platform/$path: includes $header (above its room in ${platform_rooms[*]})"
            broken=1
        fi
        [ "${target%.*}" = "${path%.*}" ] || platform_includes["${path%.*} ${target%.*}"]=1
    done < <(grep -E '^#include "platform/' "$file" | sed -E 's/^#include "([^"]+)".*/\1/')
done < <(find "$src/platform" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort)
for pair in "${!platform_includes[@]}"; do
    read -r a b <<<"$pair"
    [[ "$a" < "$b" ]] || continue
    [ -n "${platform_includes["$b $a"]:-}" ] || continue
    echo "platform/$a and platform/$b include each other"
    broken=1
done
declare -A includes # "from to" -> one file that includes so
for dir in "${order[@]}"; do
    mine=$(rank "$dir")
    depth=(-maxdepth 1)
    [ "$dir" = platform ] && depth=()
    while IFS= read -r file; do
        while IFS= read -r line; do
            header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
            folder=${header%%/*}
            theirs=$(rank "$folder")
            [ "$theirs" -lt 0 ] || [ "$folder" = "$dir" ] && continue
            [ "$mine" = "$(rank "$dir")" ] && includes["$dir $folder"]=${file#"$src"/}
            if [ "$theirs" -gt "$mine" ]; then
                echo "${file#"$src"/}: includes $header (${folder} is above ${dir})"
                broken=1
            fi
            if ! is_shared "$header" && grep -qE "$state" "$src/$header" 2>/dev/null; then
                echo "${file#"$src"/}: includes $header, whose state it then shares: name it among the shared headers of tests/check_layers.sh"
                broken=1
            fi
        done < <(grep -E '^#include "' "$file")
        if [ "$dir" != platform ]; then
            while IFS= read -r line; do
                echo "${file#"$src"/}: $line (host calls belong in platform/)"
                broken=1
            done < <(grep -E "$posix" "$file")
        fi
    done < <(find "$src/$dir" "${depth[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
done
for pair in "${!includes[@]}"; do
    read -r a b <<<"$pair"
    [ "$(rank "$a")" -lt "$(rank "$b")" ] || continue
    [ -n "${includes["$b $a"]:-}" ] || continue
    echo "$a and $b include each other (${includes["$a $b"]}, ${includes["$b $a"]})"
    broken=1
done
exit $broken
