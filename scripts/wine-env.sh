# Sourced by the test and run scripts: a throw-away Wine prefix and HOME under the build
# folder (Wine links Documents into HOME, so the real home is never touched), an Xvfb display
# without a window manager, and a persistent wineserver.
#   source scripts/wine-env.sh BUILD_DIR      then   qx_wine_stop   when done
# The build folder may be given relative to the current folder: Wine wants absolute paths.
qx_wine_dir=$(mkdir -p "$1" && cd "$1" && pwd)
qx_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$qx_wine_dir/wine-prefix"
export HOME="$qx_wine_dir/wine-home"
export WINEDEBUG=-all
# Programs under test must never reach past this machine: the palette's news check asks the
# maker's server, so plain HTTP goes through a "proxy" on a closed loopback port, refused at once
# and without a name look-up; the tests' own servers on the loopback are reached directly.
export http_proxy=http://127.0.0.1:9 no_proxy=127.0.0.1,localhost
export WINEARCH=win64
# No Mono or Gecko prompts: the programs under test need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"

qx_reg="$qx_here/scripts/wine-prefix.reg"
qx_reg_sum=$(sha1sum "$qx_reg" | cut -d' ' -f1)
if [ ! -f "$WINEPREFIX/.quorix-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
if [ "$(cat "$WINEPREFIX/.quorix-ready" 2>/dev/null)" != "$qx_reg_sum" ]; then
  # Font replacements (without them DirectWrite's text layout answers E_FAIL for the fonts the
  # toolkit names) and the X11 driver settings the tests rely on.
  wine regedit /S "$(winepath -w "$qx_reg" 2>/dev/null)" >/dev/null 2>&1
  wineserver -w
  echo "$qx_reg_sum" > "$WINEPREFIX/.quorix-ready"
fi

qx_xvfb_fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$qx_xvfb_fd_file" >/dev/null 2>&1 &
qx_xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$qx_xvfb_fd_file" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$qx_xvfb_fd_file")"
rm -f "$qx_xvfb_fd_file"
wineserver -p
# Start the prefix's services now, with no pipes of ours: started by a test they would inherit
# its output pipe and keep CTest waiting for it to close.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

qx_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$qx_xvfb_pid" >/dev/null 2>&1 || true
  wait "$qx_xvfb_pid" 2>/dev/null || true
}
