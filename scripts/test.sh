#!/usr/bin/env bash
# Sets the machine up, checks that every source is formatted, then builds and runs every test
# of the three flavours:
#   posix   (clang, AddressSanitizer + UBSan, fuzz targets for a bounded time)
#   windows (mingw-w64 cross build, tests under Wine with Xvfb)
#   cocoa   (GCC with GNUstep's Objective-C++: the portable code and the Cocoa backend, whose
#            tests open real windows on an Xvfb display of their own)
# Exits non-zero on any failure. QX_BUILD_DIR overrides the build folder.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_BUILD_DIR:-$here/build}
jobs=$(nproc)

bash "$here/scripts/setup.sh" || { echo "test: setup failed"; exit 1; }

mkdir -p "$build"
status=0
passed=0
failed=0

count() {  # reads a ctest log and adds its totals
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -n "$line" ]; then
    local f t
    f=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
  fi
}

echo "== format"
# Every source and header as the tree's .clang-format lays it out; a file that is not counts
# as one failure, and the flavours are still built and tested.
bash "$here/scripts/format.sh" --check || { status=1; failed=$((failed + 1)); }

echo "== posix flavour"
# As under Wine (scripts/wine-env.sh): the news check never reaches past this machine.
export http_proxy=http://127.0.0.1:9 no_proxy=127.0.0.1,localhost
cmake -S "$here" -B "$build/posix" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build/posix-configure.log" 2>&1 \
  || { cat "$build/posix-configure.log"; status=1; }
if [ $status -eq 0 ]; then
  cmake --build "$build/posix" -j"$jobs" || status=1
fi
if [ $status -eq 0 ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build/posix" -j"$jobs" --output-on-failure 2>&1 | tee "$build/posix/ctest.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  count "$build/posix/ctest.log"
fi

echo "== windows flavour"
wstatus=0
cmake -S "$here" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >"$build/windows-configure.log" 2>&1 \
  || { cat "$build/windows-configure.log"; wstatus=1; }
if [ $wstatus -eq 0 ]; then
  cmake --build "$build/windows" -j"$jobs" || wstatus=1
fi
if [ $wstatus -eq 0 ]; then
  (
    source "$here/scripts/wine-env.sh" "$build/windows"
    trap qx_wine_stop EXIT
    # Under heavy parallel load Wine now and then fails to start a process at all (it exits at
    # once with no output); a test that fails is run once more before it counts as failed.
    ctest --test-dir "$build/windows" -j"$jobs" --output-on-failure --repeat until-pass:2 2>&1 \
      | tee "$build/windows/ctest.log"
    exit "${PIPESTATUS[0]}"
  ) || wstatus=1
  count "$build/windows/ctest.log"
fi
[ $wstatus -eq 0 ] || status=1

echo "== cocoa flavour"
cstatus=0
cmake -S "$here" -B "$build/cocoa" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_COCOA=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >"$build/cocoa-configure.log" 2>&1 \
  || { cat "$build/cocoa-configure.log"; cstatus=1; }
if [ $cstatus -eq 0 ]; then
  cmake --build "$build/cocoa" -j"$jobs" || cstatus=1
fi
if [ $cstatus -eq 0 ]; then
  (
    source "$here/scripts/gnustep-env.sh" "$build/cocoa"
    trap qx_gnustep_stop EXIT
    ctest --test-dir "$build/cocoa" -j"$jobs" --output-on-failure 2>&1 | tee "$build/cocoa/ctest.log"
    exit "${PIPESTATUS[0]}"
  ) || cstatus=1
  count "$build/cocoa/ctest.log"
fi
[ $cstatus -eq 0 ] || status=1

echo
echo "quorix: $passed passed, $failed failed"
exit $status
