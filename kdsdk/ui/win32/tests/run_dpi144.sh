#!/bin/bash
# Runs the Dpi144 tests (every suite whose name starts so) of a test program at 144 DPI. The
# screen DPI is a setting of the whole Wine prefix, so the tests run in a copy of the session's
# prefix (hard links for the bulk, real copies of the registry files) with its own wineserver;
# the copy is removed afterwards.
#   run_dpi144.sh TEST_PROGRAM
set -u
program=$1
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
  echo "no Wine prefix: source scripts/wine-env.sh first"
  exit 77
fi
copy="${WINEPREFIX%/}-dpi144-$$"
cleanup() {
  WINEPREFIX="$copy" wineserver -k >/dev/null 2>&1
  rm -rf "$copy"
}
trap cleanup EXIT
cp -al "$WINEPREFIX" "$copy" || exit 1
for f in "$WINEPREFIX"/*.reg; do
  cp --remove-destination "$f" "$copy/$(basename "$f")" || exit 1
done
export WINEPREFIX="$copy"
# The first program of the new server starts the prefix's services: with no pipes of ours.
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
  </dev/null >/dev/null 2>&1 || exit 1
QX_DPI144=1 timeout 120 wine "$program" --gtest_filter='Dpi144*' </dev/null
