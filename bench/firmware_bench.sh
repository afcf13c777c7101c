#!/usr/bin/env bash
# The firmware update at scale: velmoractl firmware sends a 16 MiB image to 20 camsim cameras in
# parallel; then the reference, firmware_reference_loop, does the same transfer (same protocol, one
# block in flight per camera) with a bare recvmmsg/sendmmsg loop against a fresh camsim.
#   bench/firmware_bench.sh BUILD_DIR [CAMERAS [MIB]]
# Prints, for both: wall time, CPU time (user + system), peak RSS and the datagrams camsim
# answered, then the ratios. Runs itself inside an isolated network namespace.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [[ "${VELMORA_NETNS:-}" != "1" ]]; then
  exec "$here/../scripts/netns-run.sh" -- "$0" "$@"
fi

build="$(cd "${1:?usage: firmware_bench.sh BUILD_DIR [CAMERAS [MIB]]}" && pwd)"
cameras="${2:-20}"
mib="${3:-16}"
[[ "$cameras" =~ ^[0-9]+$ && "$cameras" -ge 1 && "$cameras" -le 200 ]] ||
  { echo "firmware_bench.sh: CAMERAS must be 1..200" >&2; exit 2; }
[[ "$mib" =~ ^[0-9]+$ && "$mib" -ge 1 && "$mib" -le 64 ]] || { echo "firmware_bench.sh: MIB must be 1..64" >&2; exit 2; }
camsim="$build/tools/camsim/camsim"
client="$build/src/velmoractl"
reference="$build/bench/firmware_reference_loop"
for tool in "$camsim" "$client" "$reference"; do
  [[ -x "$tool" ]] || { echo "firmware_bench.sh: $tool is not built" >&2; exit 1; }
done

bench_name=firmware_bench.sh
# shellcheck source=bench/camsim_fleet.sh
source "$here/camsim_fleet.sh"
fleet_raise_file_limit "$cameras"

scenario="$workdir/firmware.ini"
targets=()
references=()
for ((i = 0; i < cameras; ++i)); do
  address="127.0.0.$((10 + i))"
  printf '[camera]\nlabel = f%d\naddress = %s\nid = 46420%03X\nserial = FWB%05d\nfirmwarestep = 20\n' \
    "$i" "$address" "$i" "$i"
  targets+=("$address")
  references+=("$(printf 'FWB%05d' "$i")@$address")
done >"$scenario"
image="$workdir/image.img"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$image"

echo "firmware_bench: $cameras cameras, ${mib} MiB image ($((mib * 1024)) blocks each), load $(cut -d' ' -f1 /proc/loadavg)"
fleet_start "$camsim" "$scenario" 1200 20
mkdir -p "$workdir/config" "$workdir/run"
XDG_RUNTIME_DIR="$workdir/run" /usr/bin/time -f "time=%e user=%U system=%S maxrss_kb=%M" -o "$workdir/client.time" \
  "$client" --interface 127.0.0.1 --config-dir "$workdir/config" firmware --image "$image" "${targets[@]}" --json \
  >"$workdir/client.json" || echo "velmoractl exited with $?"
ok=$(grep -o '"succeeded": true' "$workdir/client.json" | wc -l)
echo "velmoractl firmware: $(cat "$workdir/client.time") succeeded=$ok/$cameras camsim: $(fleet_stop)"

fleet_start "$camsim" "$scenario" 1200 20
/usr/bin/time -f "time=%e user=%U system=%S maxrss_kb=%M" -o "$workdir/reference.time" \
  "$reference" "$image" "${references[@]}" >"$workdir/reference.out" || echo "the reference loop exited with $?"
echo "reference loop: $(cat "$workdir/reference.time") $(cat "$workdir/reference.out") camsim: $(fleet_stop)"

python3 - "$workdir/client.time" "$workdir/reference.time" <<'PY'
import sys
def fields(path):
    return {k: float(v) for k, v in (w.split("=") for w in open(path).read().split())}
ours, ref = fields(sys.argv[1]), fields(sys.argv[2])
cpu = lambda f: f["user"] + f["system"]
print(f"ratio: time {ours['time'] / ref['time']:.2f}, cpu {cpu(ours) / max(cpu(ref), 0.01):.2f}")
PY
