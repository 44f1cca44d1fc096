#!/usr/bin/env bash
# `make install DESTDIR=... PREFIX=/usr` from a build of its own puts the binary and the man page
# under the prefix and nothing else, the page names the program's version, and man reads it
# without a warning in a UTF-8 locale and in the C locale.
set -euo pipefail
src="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stage="$tmp/stage"
if ! env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" install JOBS=4 \
    BUILD_DIR="$tmp/build" DESTDIR="$stage" PREFIX=/usr >"$tmp/log" 2>&1; then
    cat "$tmp/log"
    exit 1
fi
installed=$(cd "$stage" && find . -type f | sort)
expected=$'./usr/bin/tamrovex\n./usr/share/man/man1/tamrovex.1'
if [ "$installed" != "$expected" ]; then
    printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected"
    exit 1
fi
# The page carries the version the program gives (and its logo shows).
version=$("$stage/usr/bin/tamrovex" --version | head -n 1)
page_version=$(sed -n 's/^\.TH .*"TAMROVEX Plus \([^"]*\)".*/\1/p' "$stage/usr/share/man/man1/tamrovex.1")
if [ "$version" != "tamrovex (TAMROVEX Plus) $page_version" ]; then
    printf 'the program says %s, the man page %s\n' "$version" "$page_version"
    exit 1
fi
# On a UTF-8 terminal and on an ASCII one (a machine with no locale set).
for locale in C.UTF-8 C; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man1/tamrovex.1" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        printf 'man warns in the %s locale:\n%s\n' "$locale" "$warnings"
        exit 1
    fi
done
