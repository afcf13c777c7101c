#!/usr/bin/env bash
# The demo: three simulated cameras (demo.ini), streaming and serving RTSP, and the desktop program
# showing them when a display is reachable (else velmoractl listing them).
#   demo.sh BUILD_DIR [velmora options, e.g. --camera VMC100-0020] (left out without a display)
#   demo.sh BUILD_DIR --cli [velmoractl discover options, e.g. --json]
# Runs inside an isolated network namespace; scripts/demo.sh sets that up.
set -euo pipefail
build="${1:?usage: demo.sh BUILD_DIR [discover options]}"
shift
if [[ "${VELMORA_NETNS:-}" != "1" ]]; then
  echo "demo.sh: run inside an isolated network namespace (scripts/demo.sh does)" >&2
  exit 2
fi
# A display reachable from inside the namespace: X11's abstract socket belongs to the machine's own
# network namespace, so the server's socket file /tmp/.X11-unix/X<n> must exist; Wayland's socket
# is a file in XDG_RUNTIME_DIR.
display_reachable() {
  if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
    local socket="$WAYLAND_DISPLAY"
    [[ "$socket" == /* ]] || socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
    [[ -S "$socket" ]] && return 0
  fi
  [[ "${DISPLAY:-}" =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]] && [[ -S "/tmp/.X11-unix/X${BASH_REMATCH[2]}" ]]
}
gui=1
if [[ "${1:-}" == "--cli" ]]; then
  gui=0
  shift
fi
if [[ $gui == 1 ]] && { [[ ! -x "$build/velmora" ]] || ! display_reachable; }; then
  echo "demo.sh: no display reachable (or velmora not built): listing the cameras instead" >&2
  # The arguments were meant for the window: discover would refuse them.
  if [[ $# -gt 0 ]]; then
    echo "demo.sh: the window's options are left out: $*" >&2
    set --
  fi
  gui=0
fi
for tool in "$build/tools/camsim/camsim" "$build/src/velmoractl"; do
  [[ -x "$tool" ]] || { echo "demo.sh: $tool is not built" >&2; exit 1; }
done
here="$(cd "$(dirname "$0")" && pwd)"
workdir="$(mktemp -d)"
camsim_pid=""

cleanup() {
  if [[ -n "$camsim_pid" ]]; then
    kill -TERM "$camsim_pid" 2>/dev/null || true
    wait "$camsim_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT

# The RTSP servers need the test RTSP server script; without it the cameras go without RTSP.
scenario="$here/demo.ini"
if [[ ! -x "$here/../../tests/media/rtsp_server.py" ]]; then
  echo "demo.sh: tests/media/rtsp_server.py is missing: the cameras run without RTSP" >&2
  grep -v '^rtsp' "$here/demo.ini" >"$workdir/demo.ini"
  scenario="$workdir/demo.ini"
fi
# The desktop program stays open as long as the user likes; the listing takes 15 s.
duration=120
[[ $gui == 1 ]] && duration=3600
"$build/tools/camsim/camsim" "$scenario" --duration "$duration" >"$workdir/camsim.out" 2>"$workdir/camsim.err" &
camsim_pid=$!
for _ in $(seq 100); do
  grep -q "camsim ready" "$workdir/camsim.out" && break
  if ! kill -0 "$camsim_pid" 2>/dev/null; then
    cat "$workdir/camsim.err" >&2
    echo "demo.sh: camsim did not start" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q "camsim ready" "$workdir/camsim.out" || { echo "demo.sh: camsim not ready after 10 s" >&2; exit 1; }

mkdir -p "$workdir/config"
if [[ $gui == 1 ]]; then
  "$build/velmora" --interface 127.0.0.1 --config-dir "$workdir/config" "$@"
else
  "$build/src/velmoractl" --interface 127.0.0.1 --config-dir "$workdir/config" discover --wait 15 "$@"
fi
