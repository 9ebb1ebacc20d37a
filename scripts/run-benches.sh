#!/usr/bin/env bash
# Runs every benchmark program of a build tree, one after another.
set -eu
build=${1:?usage: run-benches.sh <build dir>}
unset DISPLAY
status=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
