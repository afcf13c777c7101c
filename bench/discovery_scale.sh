#!/usr/bin/env bash
# Discovery at scale: camsim plays N cameras (default 1000) on 127.0.x.y, answering multicast,
# a quarter of them on the encrypted channel, and velmoractl discovers until it lists all of them.
#   bench/discovery_scale.sh BUILD_DIR [CAMERAS [VELMORACTL_OPTION]...]
# for example "bench/discovery_scale.sh build 1000 --no-capture" to receive through sockets only.
# Prints the client's wall time until all are listed, its user+system CPU time, its peak RSS and
# the number of cameras found. Runs itself inside an isolated network namespace.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [[ "${VELMORA_NETNS:-}" != "1" ]]; then
  exec "$here/../scripts/netns-run.sh" -- "$0" "$@"
fi

build="$(cd "${1:?usage: discovery_scale.sh BUILD_DIR [CAMERAS [VELMORACTL_OPTION]...]}" && pwd)"
cameras="${2:-1000}"
shift $(($# < 2 ? $# : 2))
wait_s=120
[[ "$cameras" =~ ^[0-9]+$ && "$cameras" -ge 1 && "$cameras" -le 50000 ]] ||
  { echo "discovery_scale.sh: CAMERAS must be 1..50000" >&2; exit 2; }
# GNU time gives the client's own peak RSS; a Python wrapper would report its own (fork/spawn
# carries the parent's high-water mark into the child).
[[ -x /usr/bin/time ]] ||
  { echo "discovery_scale.sh: needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
camsim="$build/tools/camsim/camsim"
velmoractl="$build/src/velmoractl"
for tool in "$camsim" "$velmoractl"; do
  [[ -x "$tool" ]] || { echo "discovery_scale.sh: $tool is not built" >&2; exit 1; }
done


bench_name=discovery_scale.sh
# shellcheck source=bench/camsim_fleet.sh
source "$here/camsim_fleet.sh"
fleet_raise_file_limit "$cameras"

scenario="$workdir/scale.ini"
fleet_discovery_scenario "$cameras" >"$scenario"

fleet_start "$camsim" "$scenario" $((wait_s + 60)) 30

# Own runtime folder: the client's single-instance lock must not meet another copy's.
mkdir -p "$workdir/config" "$workdir/run"
client=("$velmoractl" --interface 127.0.0.1 --config-dir "$workdir/config" "$@"
        discover --expect "$cameras" --wait "$wait_s" --json)
rc=0
XDG_RUNTIME_DIR="$workdir/run" /usr/bin/time -v -o "$workdir/time.txt" "${client[@]}" \
  >"$workdir/cameras.json" 2>"$workdir/client.err" || rc=$?
field() { grep -F "$1" "$workdir/time.txt" | sed 's/.*: //'; }
# h:mm:ss or m:ss.ss to seconds
wall="$(field 'Elapsed (wall clock) time' |
  awk -F: '{s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s}')"
cpu="$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f", s}' "$workdir/time.txt")"
rss_kb="$(field 'Maximum resident set size')"

found="$(python3 -c '
import json, sys
cams = json.load(open(sys.argv[1]))["cameras"]
print(sum(1 + len(c["children"]) for c in cams), len({c["id"] for c in cams}),
      sum(c["channel"] == "encrypted" for c in cams))' "$workdir/cameras.json" 2>/dev/null || echo "0 0 0")"
read -r found distinct encrypted <<<"$found"

sent="$(fleet_stop)"

echo "cameras simulated : $cameras ($((cameras / 4)) encrypted)"
echo "client options    : ${*:-(none)}"
echo "client exit code  : $rc"
echo "cameras found     : $found ($distinct distinct ids, $encrypted encrypted)"
echo "wall time         : $wall s"
echo "client CPU (u+s)  : $cpu s"
echo "client peak RSS   : $rss_kb kB"
echo "camsim totals     : $sent"
if [[ "$rc" -ne 0 || "$found" -ne "$cameras" ]]; then
  cat "$workdir/client.err" >&2
  echo "discovery_scale.sh: velmoractl exit code $rc, $found of $cameras cameras listed (limit $wait_s s)" >&2
  exit 1
fi
