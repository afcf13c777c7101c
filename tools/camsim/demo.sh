#!/usr/bin/env bash
# The demo: three simulated cameras (demo.ini), streaming and serving RTSP, and velmoractl finding them.
#   demo.sh BUILD_DIR [velmoractl discover options, e.g. --json]
# Runs inside an isolated network namespace; scripts/demo.sh sets that up.
set -euo pipefail
build="${1:?usage: demo.sh BUILD_DIR [discover options]}"
shift
if [[ "${VELMORA_NETNS:-}" != "1" ]]; then
  echo "demo.sh: run inside an isolated network namespace (scripts/demo.sh does)" >&2
  exit 2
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
"$build/tools/camsim/camsim" "$scenario" --duration 120 >"$workdir/camsim.out" 2>"$workdir/camsim.err" &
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
"$build/src/velmoractl" --interface 127.0.0.1 --config-dir "$workdir/config" discover --wait 15 "$@"
