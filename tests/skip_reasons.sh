#!/usr/bin/env bash
# After CTest's summary, which lists the skipped tests without their reasons: each skipped test of
# the last run in the build directory $1 with what its GoogleTest skip said ("needs root: ...",
# "left out by TAMROVEX_WITHOUT=...").
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); sub(/  # .*/, "", name) }
  /: Skipped$/ { grab = 1; reason = ""; next }
  grab && (/^\[  SKIPPED \]/ || /^$/ || /^Google Test trace:/) { reasons[name] = reason; grab = 0; next }
  grab { reason = reason (reason == "" ? "" : " ") $0 }
  END {
    n = 0
    for (t in reasons) names[++n] = t
    if (n == 0) exit
    # Sorted by name, as a plain awk has no sort of its own.
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && names[j - 1] > names[j]; j--) { t = names[j]; names[j] = names[j - 1]; names[j - 1] = t }
    print "Why the skipped tests did not run:"
    for (i = 1; i <= n; i++) print "\t" names[i] ": " reasons[names[i]]
  }' "$log"
