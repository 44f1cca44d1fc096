#!/usr/bin/env bash
# Runs the benchmarks of a build folder, then the start-up table: the whole program's load (scan,
# sort, match, comments: `--note` of one file) and its `--list --all`, beside a floor program
# (getdents64 and one statx a file) and `ls -lU` on the same directories, the peak memory of the
# list against the table's bytes, and a save of every note beside `cp` of the database file.
#
# The directories (up to a million files) are made once under TAMROVEX_BENCH_DIR, on tmpfs by
# default so that the disk does not set the pace, and kept for later runs; remove the folder
# when done. BENCH_SIZES picks the sizes (default "1000 10000 100000 1000000"); BENCH_TABLE_ONLY=1
# leaves out the other benchmarks; BENCH_AIMS_ONLY=1 prints only the table of the aims beside
# their floors (the sizes from 100,000 on, their databases made by an earlier run).
set -euo pipefail
build=${1:-build-bench}
default_root=/tmp/tamrovex-bench
[ -d /dev/shm ] && default_root=/dev/shm/tamrovex-bench
export TAMROVEX_BENCH_DIR=${TAMROVEX_BENCH_DIR:-$default_root}
root=$TAMROVEX_BENCH_DIR
# The saves of the benchmarks keep their state beside the directories, not in the user's.
export XDG_STATE_HOME=$root/state
sizes=${BENCH_SIZES:-1000 10000 100000 1000000}
probe=$(realpath "$build/startup_probe")
floor=$(realpath "$build/list_floor")
program=$(realpath "$build/tamrovex")

for b in "$build"/*_bench; do
  [ -x "$b" ] && [ -z "${BENCH_TABLE_ONLY:-}${BENCH_AIMS_ONLY:-}" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.5
done

if ! command -v hyperfine >/dev/null 2>&1; then
  echo "== start-up table skipped: it needs hyperfine (apt-get install hyperfine)"
  exit 0
fi

db="$root/db" # the database files, kept beside the directories: db/N-NOTESIZE
mkdir -p "$db"

runs_for() {
  if [ "$1" -le 10000 ]; then echo "--warmup 3 --runs 20"
  elif [ "$1" -le 100000 ]; then echo "--warmup 2 --runs 10"
  else echo "--warmup 1 --runs 5"; fi
}

# Median wall and mean user seconds of each command, a line each: "median user".
timed() {
  local n=$1
  shift
  local csv
  csv=$(mktemp)
  # shellcheck disable=SC2046
  # -i: a run with following off says so and ends with status 1.
  hyperfine -N -i $(runs_for "$n") --style none --output=null --export-csv "$csv" "$@" >/dev/null 2>&1
  # Counted from the end: a command may hold a comma (taskset -c 0,1), which the CSV quotes.
  awk -F, 'NR > 1 { printf "%s %s\n", $(NF - 4), $(NF - 3) }' "$csv"
  rm -f "$csv"
}

# Puts the database of that many notes in place ("none": no database).
use_notes() {
  local dir=$1 n=$2 notes=$3
  rm -f "$dir/TAMRO###.DB"
  [ "$notes" = none ] || cp "$db/$n-$notes" "$dir/TAMRO###.DB"
}

# The aims of the load, each as a ratio to its floor of the same hyperfine run under the same
# taskset: all CPUs, two (0,1) and one (0). The floors: getdents64 and a statx a file
# (list_floor), and with a getxattr a file too, as the comments need (list_floor --comments).
# Following is off here (a state directory that cannot be used: the program says so and exits
# 1, which -i lets pass), so that the load's own work is measured; the table of following
# below measures what it adds. A set (`--note F0.TXT x`) is a load and a save: what it adds to
# the load is set beside `cp` of the database, which is put back before each run.
aims_table() {
  echo
  echo "== the aims beside their floors, tmpfs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "| files | notes | CPUs | floor | floor + getxattr | load / floor | load / floor + getxattr |" \
    "set: (set - load) / cp of the database | peak of the load / (table + names + 8 MiB) |"
  echo "|---|---|---|---|---|---|---|---|---|"
  aims_off="$root/follow-off"
  echo file > "$aims_off"
  for n in $sizes; do
    [ "$n" -ge 100000 ] || continue
    dir="$root/files-$n"
    for notes in none 16 255; do
      use_notes "$dir" "$n" "$notes"
      peak_note="-"
      if [ "$notes" != none ]; then
        read -r entries record _ < <("$probe" load "$dir")
        names=$(find "$dir" -mindepth 1 -maxdepth 1 -printf '%f\n' | wc -c)
        pk=$(XDG_STATE_HOME=$aims_off "$probe" peak "$program" --note "$dir/F0.TXT" || true)
        peak_note=$(awk -v e="$entries" -v r="$record" -v nm="$names" -v pk="$pk" 'BEGIN {
          limit = (e * r + nm) / 1048576 + 8; printf "%.1f / %.1f MiB = %.2fx", pk / 1024, limit, pk / 1024 / limit }')
      fi
      for cpus in all 0,1 0; do
        pre=""
        [ "$cpus" = all ] || pre="taskset -c $cpus"
        csv=$(mktemp)
        set_cmds=()
        if [ "$notes" != none ]; then
          set_cmds=(--prepare "cp $db/$n-$notes $dir/TAMRO###.DB" "$pre env XDG_STATE_HOME=$aims_off $program --note $dir/F0.TXT x"
            --prepare "true" "$pre cp $db/$n-$notes $root/cp-target")
        fi
        # shellcheck disable=SC2046
        hyperfine -N -i $(runs_for "$n") --style none --output=null --export-csv "$csv" \
          --prepare true "$pre $floor $dir" --prepare true "$pre $floor --comments $dir" \
          --prepare true "$pre env XDG_STATE_HOME=$aims_off $program --note $dir/F0.TXT" \
          "${set_cmds[@]}" >/dev/null 2>&1 || true
        use_notes "$dir" "$n" "$notes"
        rm -f "$root/cp-target"
        # The commands hold commas (taskset -c 0,1): the fields are counted from the end.
        awk -F, -v n="$n" -v notes="$notes" -v cpus="$cpus" -v pk="$peak_note" '
          NR > 1 { m[NR - 1] = $(NF - 4) }
          END {
            # What the set adds to the load it starts with, beside the copy of the file.
          set = m[4] ? sprintf("%.2fx (%.3f s - %.3f s, cp %.3f s)", (m[4] - m[3]) / m[5], m[4], m[3], m[5]) : "-"
            printf "| %d | %s | %s | %.3f s | %.3f s | %.2fx (%.3f s) | %.2fx | %s | %s |\n", n, notes,
              cpus, m[1], m[2], m[3] / m[1], m[3], m[3] / m[2], set, cpus == "all" ? pk : ""
          }' "$csv"
        rm -f "$csv"
      done
    done
    use_notes "$dir" "$n" 16
  done
  # shellcheck disable=SC2086
  bash "$(dirname "${BASH_SOURCE[0]}")/logo_rows.sh" "$probe" "$root" "$db" $sizes
  echo "Aims: the load within 1.1x the floor on 2 CPUs and 1.3x the floor + getxattr on 1;" \
    "a set at the speed of cp; the peak within the table + names + 8 MiB (1.00x)."
}

if [ -n "${BENCH_AIMS_ONLY:-}" ]; then
  for n in $sizes; do "$probe" make "$n" "$root/files-$n"; done
  aims_table
  exit 0
fi

declare -A load list
echo "== start-up beside the floor (getdents64 and one statx a file: bench/list_floor.cpp), whole"
echo "   processes, medians of one run on tmpfs at $root; each time a ratio to the floor"
echo "| files | notes | floor | load (--note F0.TXT) | --list --all | ls -lU | --list / load |" \
  "peak memory: load, --list / table | limit (1.5x table + 8 MiB) |"
echo "|---|---|---|---|---|---|---|---|---|"
for n in $sizes; do
  dir="$root/files-$n"
  "$probe" make "$n" "$dir"
  for notes in 16 255; do
    if [ ! -f "$db/$n-$notes" ]; then
      "$probe" fill "$notes" "$dir"
      cp "$dir/TAMRO###.DB" "$db/$n-$notes"
    fi
  done
  for notes in none 16 255; do
    use_notes "$dir" "$n" "$notes"
    # All four in one hyperfine run, so that they meet the same machine.
    { read -r f _; read -r l _; read -r s _; read -r ls_wall _; } < <(timed "$n" "$floor $dir" \
      "$program --note $dir/F0.TXT" "$program --list --all $dir" "ls -lU $dir")
    load[$n-$notes]=$l
    list[$n-$notes]=$s
    read -r entries record _ < <("$probe" load "$dir")
    pl=$("$probe" peak "$program" --note "$dir/F0.TXT")
    ps=$("$probe" peak "$program" --list --all "$dir")
    awk -v n="$n" -v notes="$notes" -v f="$f" -v l="$l" -v s="$s" -v ls="$ls_wall" \
      -v e="$entries" -v r="$record" -v pl="$pl" -v ps="$ps" 'BEGIN {
        table = e * r / 1048576; pl /= 1024; ps /= 1024; limit = 1.5 * table + 8
        printf "| %d | %s | %.3f s | %.2fx | %.2fx | %.2fx | %.2fx | %.1f, %.1f MiB / %.1f MiB = %.2fx, %.2fx | %.1f MiB %s |\n",
          n, notes == "none" ? "none" : "all, NoteSize " notes, f, l / f, s / f, ls / f, s / l,
          pl, ps, table, pl / table, ps / table, limit, pl <= limit && ps <= limit ? "(holds)" : "(over)"
      }'
  done
  use_notes "$dir" "$n" 16
done

aims_table

if [[ " $sizes " == *" 100000 "* && " $sizes " == *" 1000000 "* ]]; then
  echo
  echo "| growth 100,000 -> 1,000,000 files | load | --list --all |"
  echo "|---|---|---|"
  for notes in none 16 255; do
    awk -v notes="$notes" -v l1="${load[100000-$notes]}" -v l2="${load[1000000-$notes]}" \
      -v s1="${list[100000-$notes]}" -v s2="${list[1000000-$notes]}" \
      'BEGIN { printf "| notes %s | %.1fx | %.1fx |\n", notes, l2 / l1, s2 / s1 }'
  done
fi

n=$(echo "$sizes" | tr ' ' '\n' | sort -n | tail -1)
dir="$root/files-$n"
echo
echo "| save of every note (F2), $n files | save | cp of the database | ratio |"
echo "|---|---|---|---|"
for notes in 16 255; do
  use_notes "$dir" "$n" "$notes"
  s=$("$probe" save "$dir" 5)
  read -r c _ < <(timed "$n" "cp $db/$n-$notes $root/cp-target")
  rm -f "$root/cp-target"
  awk -v notes="$notes" -v s="$s" -v c="$c" -v size="$(stat -c %s "$db/$n-$notes")" \
    'BEGIN { printf "| NoteSize %s, %.1f MB | %.3f s | %.3f s | %.2fx |\n", notes, size / 1e6, s, c, s / c }'
done
use_notes "$dir" "$n" 16

# What following costs: the state database (follow/state.sqlite) with a million entries in its
# index and a million in its lost-and-found, beside the same run with following off (a state
# directory that cannot be used), each also on two CPUs as CI has them.
echo
echo "| following, $n files | off | on | ratio | off, 2 CPUs | on, 2 CPUs | ratio |"
echo "|---|---|---|---|---|---|---|"
state_on="$root/follow-state"
state_off="$root/follow-off"
echo file > "$state_off"
small="$root/follow-small"
mkdir -p "$small" "$state_on"
: > "$small/f.txt"
if [ ! -f "$state_on/.complete" ]; then
  rm -rf "$state_on" && mkdir -p "$state_on"
  XDG_STATE_HOME=$state_on "$program" --note "$small/f.txt" "a note" >/dev/null 2>&1 || true
  sqlite3 "$state_on/tamrovex/follow/state.sqlite" "
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
    INSERT INTO files SELECT '/gone/d' || (i / 1000), 'file' || i, zeroblob(12), 99,
      i + 100000000, 0, 'a note of the index', 0, 1000 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
    INSERT INTO lost(directory, name, dos_name, device, inode, born, note, time)
      SELECT '/gone/l' || (i / 1000), 'file' || i, zeroblob(12), 99, i + 300000000, 0,
      'a lost note', 1000 FROM n;"
  # The big directory's own identities recorded once (its first load).
  use_notes "$dir" "$n" 16
  XDG_STATE_HOME=$state_on "$program" --note "$dir/F0.TXT" >/dev/null 2>&1 || true
  : > "$state_on/.complete"
fi
use_notes "$dir" "$n" 16
row() {
  local what=$1 size=$2
  shift 2
  local off on off2 on2
  { read -r off _; read -r on _; } < <(timed "$size" "env XDG_STATE_HOME=$state_off $*" \
    "env XDG_STATE_HOME=$state_on $*")
  { read -r off2 _; read -r on2 _; } < <(timed "$size" "taskset -c 0,1 env XDG_STATE_HOME=$state_off $*" \
    "taskset -c 0,1 env XDG_STATE_HOME=$state_on $*")
  awk -v w="$what" -v a="$off" -v b="$on" -v c="$off2" -v d="$on2" 'BEGIN {
    printf "| %s | %.4f s | %.4f s | %.2fx | %.4f s | %.4f s | %.2fx |\n", w, a, b, b / a, c, d, d / c }'
}
row "--note in a one-file directory (2M entries in the state)" 1000 "$program --note $small/f.txt"
row "start (--note F0.TXT) of $n files, all noted" "$n" "$program --note $dir/F0.TXT"
# A new note each run (the shell's pid), so each run saves.
row "save of one note of $n" "$n" "sh -c '$program --note $dir/F0.TXT x\$\$'"
use_notes "$dir" "$n" 16
