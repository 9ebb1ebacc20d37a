#!/usr/bin/env bash
# Runs every benchmark program of a build tree, one after another. Names
# after the build dir pick some programs only (e.g. "gui_bench qmesh_bench").
# Fails, naming each, when a program crashes or exits non-zero, or when one
# of its benchmarks stops with an error or is skipped (read from the JSON
# report Google Benchmark writes beside its console table; a plain program
# such as window_bench writes none and is judged by its exit status, its
# lines starting "FAILED: " quoted). Lines saying MISSED are gathered at the
# end too: a missed target is reported, not a failure.
set -u
build=${1:?usage: run-benches.sh <build dir> [bench names...]}
shift
only=" $* "
unset DISPLAY
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT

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
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || continue
  ran=$((ran + 1))
  echo "== $name"
  json="$reports/$name.json"
  "$b" --benchmark_counters_tabular=true --benchmark_out="$json" --benchmark_out_format=json 2>&1 |
    tee "$reports/$name.txt"
  status=${PIPESTATUS[0]}
  if [ "$status" -gt 128 ]; then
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
