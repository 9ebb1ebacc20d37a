#!/usr/bin/env bash
# Runs ctest in a build tree with the sanitizers' options. No test sees the
# caller's display: those labelled x11 start their own.
#
# --replay <dir> then runs the fuzz corpus replays (label fuzz) of a second
# build tree, the clang one `make test` makes; either run failing fails.
set -u
build=${1:?usage: run-tests.sh <build dir> [--replay <build dir>] [ctest args...]}
shift
replay=""
if [ "${1:-}" = --replay ]; then
  replay=${2:?--replay needs a build dir}
  replay=$(cd "$replay" && pwd)
  shift 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)

# Each x11 test program starts an Xvfb of its own (tests/support/x11/).
unset DISPLAY MORVA_TEST_DISPLAY

# intercept_tls_get_addr=0: the leak check's thread scan read a bogus
# dynamic-TLS range from the GL driver's threads at exit and crashed in the
# tracer (ItemRenderGL under ctest); the driver's TLS holds nothing of ours.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"

status=0
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@") || status=1
if [ -n "$replay" ]; then
  echo "== fuzz corpus replays of $replay"
  (cd "$replay" && ctest --output-on-failure -j"$(nproc)" -L fuzz) || status=1
fi
exit $status
