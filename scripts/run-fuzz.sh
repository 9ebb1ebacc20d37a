#!/usr/bin/env bash
# Runs every libFuzzer target of a build tree for the given seconds, starting
# from (and adding to) a scratch copy of its seed corpus. Names after the
# seconds pick some targets only (e.g. "obj voxelise").
#
# Every input runs under a time limit (FUZZ_TIMEOUT seconds, 10 unless a
# target's fuzz/<name>.options sets its own -timeout), so a slow input is a
# finding like a crash.
#
# A target's own output (the program's trace, libFuzzer's progress) goes to
# <build>/fuzz/<name>.log; this prints one line per target with its runs and
# findings, the report's summary for a finding, and a total at the end. A
# finding's input is left as <build>/fuzz/<name>-crash-... (or leak-, oom-,
# timeout-); add it to fuzz/corpus/<name>/ once fixed, so ctest replays it.
set -eu
build=${1:?usage: run-fuzz.sh <build dir> [seconds] [target names...]}
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
only=" $* "
top=$(cd "$(dirname "$0")/.." && pwd)
# Absolute, since the targets work in a folder of their own.
build=$(cd "$build" && pwd)
# Every input that reports undefined behaviour stops the run (the build stops
# on the first report too), and leaks count.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
targets=0
found=0
for f in "$build"/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || continue
  targets=$((targets + 1))
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  [ -d "$top/fuzz/corpus/$name" ] && cp -n "$top/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  dict=""
  [ -f "$top/fuzz/$name.dict" ] && dict="-dict=$top/fuzz/$name.dict"
  # A target's own flags, such as a time limit per input.
  opts=""
  [ -f "$top/fuzz/$name.options" ] && opts=$(cat "$top/fuzz/$name.options")
  [[ "$opts" == *-timeout=* ]] || opts="$opts -timeout=${FUZZ_TIMEOUT:-10}"
  log="$build/fuzz/$name.log"
  prefix="$build/fuzz/$name-"
  before=$(ls "$prefix"* 2>/dev/null | grep -E -- '-(crash|leak|oom|timeout)-' | sort || true)
  # shellcheck disable=SC2086
  if "$f" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$prefix" \
       $dict $opts "$work" >/dev/null 2>"$log"; then
    ok=1
  else
    ok=0
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -1)
  [ -n "$runs" ] || runs=0
  after=$(ls "$prefix"* 2>/dev/null | grep -E -- '-(crash|leak|oom|timeout)-' | sort || true)
  new=$(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | sed '/^$/d')
  count=$(printf '%s\n' "$new" | sed '/^$/d' | wc -l)
  if [ "$ok" = 1 ] && [ "$count" -eq 0 ]; then
    printf '%-14s %10s runs in %s s, no finding\n' "$name" "$runs" "$seconds"
    continue
  fi
  status=1
  [ "$count" -gt 0 ] || count=1
  found=$((found + count))
  printf '%-14s %10s runs, %d finding(s); log %s\n' "$name" "$runs" "$count" "$log"
  grep -m3 -E '^(SUMMARY|==[0-9]+==ERROR|.*runtime error)' "$log" | sed 's/^/    /' || true
  printf '%s\n' "$new" | sed '/^$/d; s/^/    input: /'
done
echo "== $targets target(s), $found finding(s)"
exit $status
