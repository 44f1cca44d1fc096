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
# their floors (the sizes from 100,000 on; how to add a row: above aims_table);
# BENCH_ONE_NOTE_ONLY=1 only the rows of one note (--note FILE, get and set).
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

# The table of the aims: for 100,000 and 1,000,000 files (the sizes of BENCH_SIZES from
# 100,000 on), each aim's figure as a ratio to its floor of the same hyperfine run under the same
# taskset (all CPUs, two: 0,1, one: 0), the load average beside it, and how each figure grows
# from the smallest size to the largest (the aim: within 11x).
#
# A row comes from a measure: a function named in aim_measures, called once for each size,
# notes (none, 16, 255: the database of that many notes in place) and CPUs, as
#   MEASURE N NOTES CPUS PREFIX DIR
# where PREFIX is the taskset of CPUS ("" for all) to put before each command. It prints a line
# for each row it measures there:
#   KEY|AIM|RATIO|FIGURE|SHOWN
# KEY names the row (the same for every size and CPUs: one row for each KEY and NOTES), AIM is
# the goal as the table says it ("<= 1.1x on 0,1"), RATIO the figure over its floor (a plain
# number), FIGURE the number whose growth is shown (seconds, MiB), SHOWN what the cell says
# beside the ratio ("1.234 s"). A measure that has nothing for some CPUs or notes (a peak of
# memory is measured once, at all CPUs) prints nothing there. To add a row: write the measure
# below and add its name to aim_measures; the table, the growth and the load average follow.
#
# Following is off in these runs (a state directory that cannot be used: the program says so
# and exits 1, which -i lets pass), so that the load's own work is measured; the table of
# following below measures what it adds.
aims_off="$root/follow-off"
echo file > "$aims_off"
aim_env="env XDG_STATE_HOME=$aims_off"

# The median seconds of each command of one hyperfine run, a line each. Arguments: N, then
# hyperfine's own (commands, each with --prepare before it where it needs one).
medians() {
  local n=$1 csv
  shift
  csv=$(mktemp)
  # shellcheck disable=SC2046
  hyperfine -N -i $(runs_for "$n") --style none --output=null --export-csv "$csv" "$@" \
    >/dev/null 2>&1 || true
  # The commands hold commas (taskset -c 0,1): the fields are counted from the end.
  awk -F, 'NR > 1 { print $(NF - 4) }' "$csv"
  rm -f "$csv"
}

# The load (`--note F0.TXT`: scan, sort, match, comments) beside the floors (getdents64 and a
# statx a file; and with a getxattr a file, as the comments need), and a set (`--note F0.TXT
# x`: a load and a save, the database put back before each run): what it adds to the load,
# beside `cp` of the database.
measure_load() {
  local n=$1 notes=$2 cpus=$3 pre=$4 dir=$5 m
  local set_cmds=()
  if [ "$notes" != none ]; then
    set_cmds=(--prepare "cp $db/$n-$notes $dir/TAMRO###.DB" "$pre $aim_env $program --note $dir/F0.TXT x"
      --prepare true "$pre cp $db/$n-$notes $root/cp-target")
  fi
  mapfile -t m < <(medians "$n" --prepare true "$pre $floor $dir" \
    --prepare true "$pre $floor --comments $dir" \
    --prepare true "$pre $aim_env $program --note $dir/F0.TXT" "${set_cmds[@]}")
  use_notes "$dir" "$n" "$notes"
  rm -f "$root/cp-target"
  [ "${#m[@]}" -ge 3 ] || return 0
  awk -v f="${m[0]}" -v fx="${m[1]}" -v l="${m[2]}" -v s="${m[3]:-}" -v c="${m[4]:-}" 'BEGIN {
    printf "floor|floor: getdents64 + statx a file||%s|%.3f s\n", f, f
    printf "floorx|floor + getxattr a file||%s|%.3f s\n", fx, fx
    printf "load|load / floor: <= 1.1x on 0,1|%s|%s|%.3f s\n", l / f, l, l
    printf "loadx|load / (floor + getxattr): <= 1.3x on 0|%s|%s|%.3f s\n", l / fx, l, l
    if (s != "" && c > 0)
      printf "set|set: (set - load) / cp of the database: <= 1x|%s|%s|+%.3f s, cp %.3f s\n",
        (s - l) / c, s - l, s - l, c
  }'
}

# The peak memory of each mode beside the table + the names + 8 MiB (the limit, 1.00x): the
# load (`--note F0.TXT`), `--list --all`, and a load and a save of every note (startup_probe
# save). Once, at all CPUs.
measure_peaks() {
  local n=$1 notes=$2 cpus=$3 dir=$5 entries record names limit mode pk
  [ "$cpus" = all ] || return 0
  read -r entries record _ < <(XDG_STATE_HOME=$aims_off "$probe" load "$dir")
  names=$(find "$dir" -mindepth 1 -maxdepth 1 -printf '%f\n' | wc -c)
  limit=$(awk -v e="$entries" -v r="$record" -v nm="$names" 'BEGIN { print (e * r + nm) / 1048576 + 8 }')
  for mode in load list save; do
    case $mode in
      load) pk=$(XDG_STATE_HOME=$aims_off "$probe" peak "$program" --note "$dir/F0.TXT" 2>/dev/null || true) ;;
      list) pk=$(XDG_STATE_HOME=$aims_off "$probe" peak "$program" --list --all "$dir" 2>/dev/null || true) ;;
      save) pk=$(XDG_STATE_HOME=$aims_off "$probe" peak "$probe" save "$dir" 1 2>/dev/null || true) ;;
    esac
    use_notes "$dir" "$n" "$notes"
    [ -n "$pk" ] || continue
    awk -v mode="$mode" -v pk="$pk" -v limit="$limit" 'BEGIN {
      printf "peak-%s|peak of the %s / (table + names + 8 MiB): <= 1x|%s|%s|%.1f of %.1f MiB\n",
        mode, mode == "list" ? "--list --all" : mode, pk / 1024 / limit, pk / 1024, pk / 1024, limit }'
  done
}

aim_measures=(measure_load measure_peaks)

aims_table() {
  local n notes cpus pre dir fn line key aim ratio figure shown
  local -A aim_of cell fig load_at seen
  local keys=() big small cpu_list=(all '0,1' 0) size_list=()
  for n in $sizes; do [ "$n" -ge 100000 ] && size_list+=("$n"); done
  [ "${#size_list[@]}" -gt 0 ] || return 0
  for n in "${size_list[@]}"; do
    dir="$root/files-$n"
    for notes in none 16 255; do
      use_notes "$dir" "$n" "$notes"
      for cpus in "${cpu_list[@]}"; do
        pre=""
        [ "$cpus" = all ] || pre="taskset -c $cpus"
        load_at[$n-$notes-$cpus]=$(cut -d' ' -f1 /proc/loadavg)
        for fn in "${aim_measures[@]}"; do
          while IFS='|' read -r key aim ratio figure shown; do
            [ -n "$key" ] || continue
            [ -n "${seen[$key]:-}" ] || { seen[$key]=1; keys+=("$key"); }
            aim_of[$key-$notes]=$aim
            # A floor has no ratio: its seconds alone.
            cell[$key-$notes-$n-$cpus]=$(awk -v r="$ratio" -v s="$shown" 'BEGIN {
              if (r == "") print s; else printf "%.2fx (%s)", r, s }')
            fig[$key-$notes-$n-$cpus]=$figure
          done < <("$fn" "$n" "$notes" "$cpus" "$pre" "$dir")
        done
      done
    done
    use_notes "$dir" "$n" 16
  done
  small=${size_list[0]}
  big=${size_list[${#size_list[@]}-1]}
  echo
  echo "== the aims beside their floors, tmpfs at $root; each cell the figure over its floor of the" \
    "same run (the figure); load average (1 min) at the start of each cell's runs"
  local head="| aim | notes |" rule="|---|---|"
  for n in "${size_list[@]}"; do
    for cpus in "${cpu_list[@]}"; do head+=" $n, CPUs $cpus |"; rule+="---|"; done
  done
  [ "$small" = "$big" ] || for cpus in "${cpu_list[@]}"; do
    head+=" growth $small -> $big, CPUs $cpus |"
    rule+="---|"
  done
  head+=" load average |"
  rule+="---|"
  echo "$head"
  echo "$rule"
  local row
  for row in "${keys[@]}"; do
    for notes in none 16 255; do
      key=$row-$notes
      [ -n "${aim_of[$key]:-}" ] || continue
      line="| ${aim_of[$key]} | $notes |"
      for n in "${size_list[@]}"; do
        for cpus in "${cpu_list[@]}"; do line+=" ${cell[$key-$n-$cpus]:-} |"; done
      done
      [ "$small" = "$big" ] || for cpus in "${cpu_list[@]}"; do
        line+=" $(awk -v a="${fig[$key-$small-$cpus]:-}" -v b="${fig[$key-$big-$cpus]:-}" 'BEGIN {
          if (a > 0 && b != "") printf "%.1fx%s", b / a, (b / a > 11) ? " (over)" : "" }') |"
      done
      local loads=()
      for n in "${size_list[@]}"; do
        loads+=("${load_at[$n-$notes-all]}/${load_at[$n-$notes-0,1]}/${load_at[$n-$notes-0]}")
      done
      line+=" ${loads[*]} |"
      echo "$line"
    done
  done
  echo "Load average: at each size, all / 0,1 / 0 CPUs."
  # shellcheck disable=SC2086
  bash "$(dirname "${BASH_SOURCE[0]}")/logo_rows.sh" "$probe" "$root" "$db" $sizes
}

# The directory of n files and its databases of 16 and 255 notes, made once and kept.
prepare_size() {
  local n=$1 notes dir="$root/files-$1"
  "$probe" make "$n" "$dir"
  for notes in 16 255; do
    if [ ! -f "$db/$n-$notes" ]; then
      "$probe" fill "$notes" "$dir"
      cp "$dir/TAMRO###.DB" "$db/$n-$notes"
    fi
  done
}

# One note without a whole load: `--note F0.TXT` with the index of following holding the
# directory (one load made first), beside the floor of the same run; a set beside `cp` of the
# database; the peak of each against the database + names + 8 MiB.
one_note_rows() {
  local state="$root/one-note-state" n notes dir csv size names pg ps
  # Whole loads until the index holds the directory as it is (a set before changed its note).
  prime_index() {
    for _ in 1 2 3; do XDG_STATE_HOME=$state "$program" --note "$dir/F0.TXT" >/dev/null 2>&1 || true; done
  }
  echo
  echo "| one note: files | notes | CPUs | get / floor | set: (set - get) / cp of the database |" \
    "peak get, set / (database + names + 8 MiB) |"
  echo "|---|---|---|---|---|---|"
  for n in $sizes; do
    [ "$n" -ge 100000 ] || continue
    dir="$root/files-$n"
    names=$(find "$dir" -mindepth 1 -maxdepth 1 -printf '%f\n' | wc -c)
    for notes in 16 255; do
      size=$(stat -c %s "$db/$n-$notes")
      for cpus in all 0,1 0; do
        pre=""
        [ "$cpus" = all ] || pre="taskset -c $cpus"
        use_notes "$dir" "$n" "$notes"
        prime_index
        # The state through env: the probe sets a state directory of its own.
        pg=$("$probe" peak env XDG_STATE_HOME="$state" "$program" --note "$dir/F0.TXT" || true)
        ps=$("$probe" peak env XDG_STATE_HOME="$state" "$program" --note "$dir/F0.TXT" "peak $cpus" || true)
        csv=$(mktemp)
        # Each set a note of its own (the shell's pid), on the database the one before wrote.
        # shellcheck disable=SC2046
        hyperfine -N -i $(runs_for "$n") --style none --output=null --export-csv "$csv" \
          --prepare true "$pre $floor $dir" \
          --prepare true "$pre env XDG_STATE_HOME=$state $program --note $dir/F0.TXT" \
          --prepare true "$pre env XDG_STATE_HOME=$state sh -c '$program --note $dir/F0.TXT x\$\$'" \
          --prepare true "$pre cp $db/$n-$notes $root/cp-target" >/dev/null 2>&1 || true
        rm -f "$root/cp-target"
        awk -F, -v n="$n" -v notes="$notes" -v cpus="$cpus" -v pg="$pg" -v ps="$ps" -v size="$size" \
          -v nm="$names" 'NR > 1 { m[NR - 1] = $(NF - 4) }
          END {
            limit = (size + nm) / 1048576 + 8
            printf "| %d | NoteSize %s | %s | %.2fx (%.3f s, floor %.3f s) | %.2fx (%.3f s - %.3f s, cp %.3f s) | %.1f, %.1f / %.1f MiB = %.2fx, %.2fx |\n",
              n, notes, cpus, m[2] / m[1], m[2], m[1], (m[3] - m[2]) / m[4], m[3], m[2], m[4],
              pg / 1024, ps / 1024, limit, pg / 1024 / limit, ps / 1024 / limit
          }' "$csv"
        rm -f "$csv"
      done
    done
    use_notes "$dir" "$n" 16
  done
  echo "Aims: the get within 0.5x the floor, the set at the speed of cp (1.00x), each peak within" \
    "the database + names + 8 MiB (1.00x)."
}

if [ -n "${BENCH_ONE_NOTE_ONLY:-}" ]; then
  for n in $sizes; do
    "$probe" make "$n" "$root/files-$n"
    for notes in 16 255; do
      [ -f "$db/$n-$notes" ] || { "$probe" fill "$notes" "$root/files-$n" && cp "$root/files-$n/TAMRO###.DB" "$db/$n-$notes"; }
    done
  done
  one_note_rows
  exit 0
fi

if [ -n "${BENCH_AIMS_ONLY:-}" ]; then
  for n in $sizes; do [ "$n" -lt 100000 ] || prepare_size "$n"; done
  aims_table
  one_note_rows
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
  prepare_size "$n"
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
one_note_rows
bash "$(dirname "${BASH_SOURCE[0]}")/follow_costs.sh" "$build" "$(printf '%s\n' $sizes | sort -n | tail -1)"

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
  # Directories numbered far from the program's own, a thousand files each.
  sqlite3 "$state_on/tamrovex/follow/state.sqlite" "
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
    INSERT INTO directories(id, path, digest) SELECT 1000000 + i, '/gone/d' || i, 0 FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
    INSERT INTO files SELECT 1000000 + i / 1000, 'file' || i, zeroblob(12), 99,
      i + 100000000, 0, 'a note of the index', 0, 1000 FROM n;
    INSERT OR IGNORE INTO identities SELECT device, inode, directory, name FROM files
      ORDER BY 1, 2, 3, 4;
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
