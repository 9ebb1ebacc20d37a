#!/usr/bin/env bash
# Runs ctest in a build tree. Tests labelled x11 get a private Xvfb, found on a
# free display and stopped by its pid at the end; the others see no DISPLAY.
set -u
build=${1:?usage: run-tests.sh <build dir> [ctest args...]}
shift
top=$(cd "$(dirname "$0")/.." && pwd)

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT

if command -v Xvfb >/dev/null; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display_number <"$fifo" || display_number=""
  rm -f "$fifo"
  if [ -n "$display_number" ]; then
    export MORVA_TEST_DISPLAY=":$display_number"
  else
    echo "run-tests: Xvfb did not start; x11 tests will be skipped"
  fi
fi
unset DISPLAY

# intercept_tls_get_addr=0: the leak check's thread scan read a bogus
# dynamic-TLS range from the GL driver's threads at exit and crashed in the
# tracer (ItemRenderGL under ctest); the driver's TLS holds nothing of ours.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"

cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@"
