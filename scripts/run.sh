#!/usr/bin/env bash
# Sets the machine up and builds the product (Windows flavour).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_BUILD_DIR:-$here/build}
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build/windows" -j"$(nproc)"
