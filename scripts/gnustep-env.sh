# Sourced by the test script for the cocoa flavour: HOME under the build folder (GNUstep keeps
# its defaults there), an Xvfb display of its own without a window manager, and GNUstep's
# notification server started here so that no test launches one that outlives the run.
#   source scripts/gnustep-env.sh BUILD_DIR      then   qx_gnustep_stop   when done
qx_gnustep_dir=$(cd "$1" && pwd)
export HOME="$qx_gnustep_dir/gnustep-home"
mkdir -p "$HOME"

qx_gs_fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$qx_gs_fd_file" >/dev/null 2>&1 &
qx_gs_xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$qx_gs_fd_file" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$qx_gs_fd_file")"
rm -f "$qx_gs_fd_file"

# One per user on the machine: when another is already serving, this one exits at once and the
# running one is used.
gdnc --no-fork >/dev/null 2>&1 &
qx_gs_gdnc_pid=$!
sleep 0.5

qx_gnustep_stop() {
  kill "$qx_gs_gdnc_pid" >/dev/null 2>&1 || true
  kill "$qx_gs_xvfb_pid" >/dev/null 2>&1 || true
  wait "$qx_gs_gdnc_pid" 2>/dev/null || true
  wait "$qx_gs_xvfb_pid" 2>/dev/null || true
}
