#!/usr/bin/env bash
# Installs the Debian packages Morva needs to build, run and test.
# Does nothing when everything is present; runs apt-get update only when
# something must be installed. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build lld
  freeglut3-dev libglu1-mesa-dev libgl-dev libegl-dev libgles-dev
  libegl-mesa0 libgl1-mesa-dri
  libjpeg-dev libtiff-dev libxcursor-dev libxi-dev libfreetype-dev fonts-dejavu-core
  zenity xdg-utils xvfb xauth xdotool x11-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  assimp-utils assimp-testmodels
  locales
  python3-pil
)

# The benchmarks' anchor libraries, and XTest, through which the window
# benchmark sends its input: only `make bench` asks for them.
# OpenVDB's CMake config looks for Boost iostreams, which its -dev does not pull in.
BENCH_PACKAGES=(
  libembree-dev libopenvdb-dev libtbb-dev libboost-dev libboost-iostreams-dev libtinyobjloader-dev libcgal-dev libgmp-dev libmpfr-dev
  libxtst-dev
)
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=("${BENCH_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

# A locale with a decimal comma, so the tests can show number text ignores it.
ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
ensure_test_locale
