#!/usr/bin/env bash
# The main job: sets the machine up, builds everything (Windows flavour), then runs the
# simulated host on the bundled sample project with its step script and prints the transcript.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_BUILD_DIR:-$here/build}
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build/windows" -j"$(nproc)"

samples="$here/tools/aesim/samples"
source "$here/scripts/wine-env.sh" "$build/windows"
trap qx_wine_stop EXIT
# The gallery at the end shows this run's captures only: the default capture folder (under
# Documents, which is the Wine HOME's) starts empty. The steps lay out the user's other files.
rm -rf "$WINEPREFIX/drive_c/users/$(id -un)/Documents/Keldane/Quorix/Capture"
echo "== aesim: $(basename "$samples/demo_project.json") with $(basename "$samples/demo_steps.txt")"
# The script's screenshots land in the build folder.
cd "$build"
wine "$build/windows/tools/aesim/aesim.exe" \
  "$(winepath -w "$samples/demo_project.json")" "$(winepath -w "$samples/demo_steps.txt")"
echo "== screenshots: $build/palette_open.png (the host with the palette open), $build/palette_close_up.png,"
echo "   $build/palette_rows.png (the next row highlighted), $build/palette_compact.png (no layer selected),"
echo "   $build/gallery.png (the gallery over this run's two captures)"
