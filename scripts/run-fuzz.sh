#!/usr/bin/env bash
# Runs every libFuzzer target of a build tree for the given seconds, starting
# from (and adding to) a scratch copy of its seed corpus. Names after the
# seconds pick some targets only (e.g. "obj voxelise").
set -eu
build=${1:?usage: run-fuzz.sh <build dir> [seconds] [target names...]}
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
only=" $* "
top=$(cd "$(dirname "$0")/.." && pwd)
# Absolute, since some targets change their working folder.
build=$(cd "$build" && pwd)
status=0
for f in "$build"/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || continue
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  [ -d "$top/fuzz/corpus/$name" ] && cp -n "$top/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  dict=""
  [ -f "$top/fuzz/$name.dict" ] && dict="-dict=$top/fuzz/$name.dict"
  echo "== $name: $seconds s"
  if ! "$f" -max_total_time="$seconds" -rss_limit_mb=4096 -artifact_prefix="$build/fuzz/$name-" $dict "$work"; then
    echo "== $name: FINDING (see $build/fuzz/$name-*)"
    status=1
  fi
done
exit $status
