#!/usr/bin/env bash
# Runs every benchmark program of a build tree, one after another. Names
# after the build dir pick some programs only (e.g. "gui_bench qmesh_bench").
set -eu
build=${1:?usage: run-benches.sh <build dir> [bench names...]}
shift
only=" $* "
unset DISPLAY
status=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  [ "$only" = "  " ] || [[ "$only" == *" $(basename "$b") "* ]] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
