#!/usr/bin/env bash
# The rows of the aims table for the start-up's screen, at the largest size from 1,000,000 on:
# the seconds from the start to the logo's first frame (aim 50 ms) and to the first list row (aim
# 2.6 s, the logo being 2.5 s), the full-screen program on a headless terminal
# (startup_probe screen), medians of 5 runs, for NoteSize 16 and 255, with following on: its index
# holding this directory alone, and full (the state the following table of run.sh makes; "-"
# until a run of it has made it).
#   logo_rows.sh PROBE ROOT DB SIZES...
set -euo pipefail
probe=$1 root=$2 db=$3
shift 3
median() { sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "" }'; }
# "logo list" medians of the screen's runs in dir with that state directory.
screen_medians() {
  local dir=$1 state=$2 out
  out=$(for _ in 1 2 3 4 5; do XDG_STATE_HOME=$state "$probe" screen "$dir" || true; done)
  echo "$(awk '{ print $1 }' <<<"$out" | median) $(awk '{ print $2 }' <<<"$out" | median)"
}
for n in "$@"; do
  [ "$n" -ge 1000000 ] || continue
  dir="$root/files-$n"
  plain="$root/logo-state"
  full="$root/follow-state"
  for notes in 16 255; do
    rm -f "$dir/TAMRO###.DB"
    cp "$db/$n-$notes" "$dir/TAMRO###.DB"
    mkdir -p "$plain"
    # The directory's identities recorded once, as every later start finds them.
    XDG_STATE_HOME=$plain "$probe" screen "$dir" >/dev/null || true
    read -r logo list < <(screen_medians "$dir" "$plain")
    full_list="-"
    if [ -f "$full/.complete" ]; then read -r _ full_list < <(screen_medians "$dir" "$full"); fi
    awk -v n="$n" -v notes="$notes" -v logo="$logo" -v list="$list" -v full="$full_list" 'BEGIN {
      f = full == "-" ? "- (made by the following table)" : sprintf("%.3f s = %.2fx", full, full / 2.6)
      printf "| %d | %s | all | logo on screen %.4f s / 0.050 s = %.2fx | first list row %.3f s / 2.6 s = %.2fx; with the follow index full %s |\n",
        n, notes, logo, logo / 0.05, list, list / 2.6, f }'
  done
  rm -f "$dir/TAMRO###.DB"
  cp "$db/$n-16" "$dir/TAMRO###.DB"
done
