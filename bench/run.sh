#!/usr/bin/env bash
# Runs the benchmarks of a build folder, and times `ls -lU` on the same directories beside the
# scan-and-sort figures.
set -euo pipefail
build=${1:-build-bench}
export TAMROVEX_BENCH_DIR=${TAMROVEX_BENCH_DIR:-/tmp/tamrovex-bench}
for b in "$build"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.5
done
echo "== ls -lU on the same directories"
for n in 1000 10000 100000; do
  d="$TAMROVEX_BENCH_DIR/files-$n"
  [ -d "$d" ] || continue
  if command -v hyperfine >/dev/null 2>&1; then
    hyperfine -N --warmup 3 --style basic "ls -lU $d" --output=null 2>/dev/null | grep -E 'Time|Range' | sed "s/^/$n files: /"
  else
    runs=10
    start=$(date +%s%N)
    for _ in $(seq $runs); do ls -lU "$d" >/dev/null; done
    end=$(date +%s%N)
    echo "$n files: ls -lU mean $(( (end - start) / runs / 1000 )) us over $runs runs"
  fi
done
