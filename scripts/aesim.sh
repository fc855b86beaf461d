#!/usr/bin/env bash
# Runs the simulated host from the command line, inside the Wine environment that the tests use
# (scripts/wine-env.sh: a throw-away prefix and HOME under the build folder, an Xvfb display):
#   bash scripts/aesim.sh PROJECT.json STEPS.txt          (more: aesim's own --plugin PATH)
# Arguments naming existing files are handed over as Windows paths. Builds nothing: build the
# windows flavour first. QX_BUILD_DIR overrides the build folder. Exits with aesim's status.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_BUILD_DIR:-$here/build}
exe="$build/windows/tools/aesim/aesim.exe"
if [ ! -f "$exe" ]; then
  echo "aesim.sh: $exe is not built (cmake --build $build/windows)" >&2
  exit 2
fi
source "$here/scripts/wine-env.sh" "$build/windows"
trap qx_wine_stop EXIT
args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then
    args+=("$(winepath -w "$arg" 2>/dev/null)")
  else
    args+=("$arg")
  fi
done
wine "$exe" "${args[@]}"
