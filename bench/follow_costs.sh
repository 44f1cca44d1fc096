#!/usr/bin/env bash
# What following costs: each row a run of the program with the state database
# (follow/state.sqlite) beside the same run with following off (a state directory that cannot
# be used: the program says so and exits 1, which -i lets pass), as a ratio, on all CPUs and
# under `taskset -c 0,1` as CI has them. bench/run.sh runs it after the aims table, on the
# largest of its sizes; alone:
#
#   TAMROVEX_BENCH_DIR=/dev/shm/somewhere bash bench/follow_costs.sh build-bench 1000000
#
# It takes the directory of that many files and its database (NoteSize 16) that run.sh makes
# (files-N and db/N-16 under TAMROVEX_BENCH_DIR), making them when missing, and keeps its
# state directories beside them:
#   follow-full   1M entries of other directories in the index, 1M notes in the lost-and-found,
#                 and every note of the directory (its first load recorded them);
#   follow-here   every note of the directory and nothing else;
#   follow-first  made empty before each run: a first load, which records every noted file.
set -euo pipefail
build=${1:-build-bench}
n=${2:-1000000}
root=${TAMROVEX_BENCH_DIR:-/dev/shm/tamrovex-bench}
program=$(realpath "$build/tamrovex")
probe=$(realpath "$build/startup_probe")
dir="$root/files-$n"
db="$root/db"
mkdir -p "$db"
"$probe" make "$n" "$dir" >/dev/null
if [ ! -f "$db/$n-16" ]; then
  XDG_STATE_HOME="$root/follow-off" "$probe" fill 16 "$dir" >/dev/null 2>&1 || true
  cp "$dir/TAMRO###.DB" "$db/$n-16"
fi
use_notes() { cp "$db/$n-16" "$dir/TAMRO###.DB"; }

off="$root/follow-off"
echo file >"$off"
full="$root/follow-full"
here="$root/follow-here"
first="$root/follow-first"
small="$root/follow-small"
mkdir -p "$small"
: >"$small/f.txt"
sqlite_of() { echo "$1/tamrovex/follow/state.sqlite"; }

use_notes
if [ ! -f "$full/.complete" ]; then
  rm -rf "$full" && mkdir -p "$full"
  XDG_STATE_HOME=$full "$program" --note "$small/f.txt" "a note" >/dev/null 2>&1 || true
  # Directories numbered far from the program's own, a thousand files each.
  sqlite3 "$(sqlite_of "$full")" "
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
    INSERT INTO directories(id, path, digest)
      SELECT 1000000 + i, '/gone/' || iif(i < 1000, 'd', 'l') || i, 0 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
    INSERT INTO files SELECT 1000000 + i / 1000, 'file' || i, zeroblob(12), 99,
      i + 100000000, 0, 'a note of the index', 0, 1000 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
    INSERT INTO lost(directory, name, dos_name, device, inode, born, note, time)
      SELECT '/gone/l' || (i / 1000), 'file' || i, zeroblob(12), 99, i + 300000000, 0,
      'a lost note', 1000 FROM n;
    INSERT OR IGNORE INTO identities SELECT device, inode, directory, name FROM files
      ORDER BY 1, 2, 3, 4;"
  XDG_STATE_HOME=$full "$program" --note "$dir/F0.TXT" >/dev/null 2>&1 || true
  : >"$full/.complete"
fi
if [ ! -f "$here/.complete" ]; then
  rm -rf "$here" && mkdir -p "$here"
  XDG_STATE_HOME=$here "$program" --note "$dir/F0.TXT" >/dev/null 2>&1 || true
  : >"$here/.complete"
fi
use_notes

runs_for() {
  if [ "$1" -le 10000 ]; then echo "--warmup 3 --runs 20"
  elif [ "$1" -le 100000 ]; then echo "--warmup 2 --runs 10"
  else echo "--warmup 1 --runs 8"; fi
}

# One row: the command with following off and on (each with its own --prepare), in one
# hyperfine run, at all CPUs and on two. prep_on: what each run with following on starts from.
row() {
  local what=$1 size=$2 prep_on=$3 state=$4
  shift 4
  local cells="" cpus pre csv
  for cpus in all 0,1; do
    pre=""
    [ "$cpus" = all ] || pre="taskset -c $cpus "
    csv=$(mktemp)
    # shellcheck disable=SC2046
    hyperfine -N -i $(runs_for "$size") --style none --output=null --export-csv "$csv" \
      --prepare true "${pre}env XDG_STATE_HOME=$off $*" \
      --prepare "$prep_on" "${pre}env XDG_STATE_HOME=$state $*" >/dev/null 2>&1 || true
    # Counted from the end: a command may hold a comma (taskset -c 0,1), which the CSV quotes.
    # The medians, and the ratio of the fastest runs: the machine may be shared.
    cells+=$(awk -F, 'NR > 1 { m[NR - 1] = $(NF - 4); f[NR - 1] = $(NF - 1) }
      END { printf " %.4f s | %.4f s | %.2fx (%+.1f ms), fastest %.2fx |", m[1], m[2], m[2] / m[1],
        (m[2] - m[1]) * 1000, f[2] / f[1] }' "$csv")
    rm -f "$csv"
  done
  echo "| $what |$cells"
}

# The save of every note (F2) of the loaded table, one process each: the median of five.
save_row() {
  local cells="" cpus pre a b
  for cpus in all 0,1; do
    pre=()
    [ "$cpus" = all ] || pre=(taskset -c "$cpus")
    use_notes
    a=$(XDG_STATE_HOME=$off "${pre[@]}" "$probe" save "$dir" 5 2>/dev/null)
    use_notes
    b=$(XDG_STATE_HOME=$here "${pre[@]}" "$probe" save "$dir" 5 2>/dev/null)
    cells+=$(awk -v a="$a" -v b="$b" 'BEGIN { printf " %.4f s | %.4f s | %.2fx (%+.1f ms) |", a, b, b / a, (b - a) * 1000 }')
  done
  use_notes
  echo "| a save of every note (F2) of $n, the index holding them |$cells"
}

echo
echo "== what following costs, $n files (NoteSize 16), tmpfs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| with following (medians) | off | on | on / off | off, 2 CPUs | on, 2 CPUs | on / off, 2 CPUs |"
echo "|---|---|---|---|---|---|---|"
row "start (--note F0.TXT), 1M other entries and 1M lost notes in the state" "$n" true "$full" \
  "$program --note $dir/F0.TXT"
row "start (--list), the same state" "$n" true "$full" "$program --list $dir"
row "first load (--note F0.TXT): records every noted file" "$n" \
  "rm -rf $first" "$first" "$program --note $dir/F0.TXT"
save_row
row "load (--note F0.TXT), the index holding every note here" "$n" true "$here" \
  "$program --note $dir/F0.TXT"
row "the same, its digest cleared: every file looked up, none moved" "$n" \
  "sqlite3 $(sqlite_of "$here") 'UPDATE directories SET digest = 0'" "$here" \
  "$program --note $dir/F0.TXT"
row "--note in a one-file directory, the state as in the first row" 1000 true "$full" \
  "$program --note $small/f.txt"
echo "Aims: a start within 1.1x, the first load well under 2x, a save within 1.3x, a load with" \
  "every note in the index within 1.1x, --note in a small directory within +5 ms."
