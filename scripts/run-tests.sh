#!/usr/bin/env bash
# Runs ctest in a build tree with the sanitizers' options. No test sees the
# caller's display: those labelled x11 start their own.
set -u
build=${1:?usage: run-tests.sh <build dir> [ctest args...]}
shift
top=$(cd "$(dirname "$0")/.." && pwd)

# Each x11 test program starts an Xvfb of its own (tests/support/x11/).
unset DISPLAY MORVA_TEST_DISPLAY

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"

cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@"
