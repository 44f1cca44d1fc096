#!/usr/bin/env bash
# Runs every fuzz target of BUILD for SECONDS each, growing its corpus in tests/fuzz/corpus/.
# A crash, a leak or a hang fails the run; the input that did it is left in BUILD/artifacts/.
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/artifacts"
# The targets write their directories under TMPDIR: keep them in memory where it can be.
TMPDIR=$(mktemp -d /dev/shm/tamrovex-fuzz.XXXXXX 2>/dev/null || mktemp -d)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
for target in "$build"/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus="$here/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$corpus" 2>"$build/$name.log" \
    || { tail -n 60 "$build/$name.log"; echo "fuzz: $name FAILED"; exit 1; }
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$name.log" | tail -n 1 || true
done
