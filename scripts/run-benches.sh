#!/usr/bin/env bash
# Runs every benchmark program of a build tree, one after another. Names
# after the build dir pick some programs only (e.g. "gui_bench qmesh_bench").
# Fails, naming each, when a program crashes or exits non-zero, or when one
# of its benchmarks stops with an error or is skipped (read from the JSON
# report Google Benchmark writes beside its console table; a plain program
# such as window_bench writes none and is judged by its exit status, its
# lines starting "FAILED: " quoted). Fails too, naming each, on a benchmark
# the source declares that was not built (its anchor library missing when
# the tree was configured), on a name asked for that matches no program,
# and on a program still running past its time limit, which is stopped.
# The build writes the declared benchmarks to bench/declared-benches, one a
# line, each with a time limit in seconds where it needs one of its own;
# the rest get MORVA_BENCH_TIME_LIMIT (default 1200). Lines saying MISSED are
# gathered at the end too: a missed target is reported, not a failure.
set -u
build=${1:?usage: run-benches.sh <build dir> [bench names...]}
shift
asked=("$@")
unset DISPLAY
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
default_limit=${MORVA_BENCH_TIME_LIMIT:-1200}

# The benchmarks that erred or were skipped, one a line ("program: name:
# message"), from the JSON reports given. Google Benchmark 1.7 marks both
# error_occurred; later versions mark a skip with "skipped".
stopped() {
  python3 - "$@" <<'PY'
import json, os, sys
for path in sys.argv[1:]:
    program = os.path.basename(path)[:-len(".json")]
    try:
        with open(path) as f:
            runs = json.load(f).get("benchmarks", [])
    except (OSError, ValueError) as e:
        print(f"{program}: report unreadable ({e})")
        continue
    for run in runs:
        if run.get("error_occurred") or run.get("skipped"):
            message = run.get("error_message") or run.get("skip_message") or ""
            print(f"{program}: {run.get('name', '?')}: {message}")
PY
}

failed=()
reported=()
missed=()
ran=0

# What the source declares, and the limits of those that have their own.
declare -A declared=() limit=()
list="$build/bench/declared-benches"
if [ -f "$list" ]; then
  while read -r name seconds _; do
    [ -n "$name" ] || continue
    declared[$name]=1
    [ -n "${seconds:-}" ] && limit[$name]=$seconds
  done < "$list"
else
  failed+=("$list is missing: configure the tree with -DMORVA_BENCH=ON")
fi

programs=()
if [ ${#asked[@]} -eq 0 ]; then
  for b in "$build"/bench/*_bench; do
    [ -x "$b" ] && programs+=("$(basename "$b")")
  done
  for name in $(printf '%s\n' "${!declared[@]}" | sort); do
    [ -x "$build/bench/$name" ] || failed+=("$name: declared by the source but not built")
  done
else
  for name in "${asked[@]}"; do
    if [ -x "$build/bench/$name" ]; then
      programs+=("$name")
    elif [ -n "${declared[$name]:-}" ]; then
      failed+=("$name: declared by the source but not built")
    else
      failed+=("$name: matches no benchmark program")
    fi
  done
fi

for name in "${programs[@]}"; do
  b="$build/bench/$name"
  ran=$((ran + 1))
  echo "== $name"
  json="$reports/$name.json"
  seconds=${limit[$name]:-$default_limit}
  start=$SECONDS
  # timeout stops the program's whole process group (its Xvfb and children
  # too); KILL follows a TERM left unanswered.
  timeout --kill-after=10 "$seconds" \
    "$b" --benchmark_counters_tabular=true --benchmark_out="$json" --benchmark_out_format=json 2>&1 |
    tee "$reports/$name.txt"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 124 ] || { [ "$status" -eq 137 ] && [ $((SECONDS - start)) -ge "$seconds" ]; }; then
    failed+=("$name: stopped past its time limit of $seconds s")
    continue # its report, if any, is partial
  elif [ "$status" -gt 128 ]; then
    failed+=("$name: killed by signal $((status - 128))")
  elif [ "$status" -ne 0 ]; then
    failed+=("$name: exit status $status")
    while IFS= read -r line; do
      failed+=("$name: ${line#FAILED: }")
    done < <(grep '^FAILED: ' "$reports/$name.txt")
  fi
  [ -f "$json" ] && reported+=("$json")
  while IFS= read -r line; do
    missed+=("$name: $line")
  done < <(grep -E '\bMISSED\b' "$reports/$name.txt" | sed -E 's/ +/ /g')
done
if [ ${#reported[@]} -gt 0 ]; then
  while IFS= read -r line; do
    failed+=("$line")
  done < <(stopped "${reported[@]}")
fi

echo "== summary: $ran programs"
if [ ${#missed[@]} -gt 0 ]; then
  echo "targets missed (reported, not failures):"
  printf '  %s\n' "${missed[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
[ "$ran" -gt 0 ] || { echo "no benchmark program ran"; exit 1; }
echo "every benchmark ran without an error"
