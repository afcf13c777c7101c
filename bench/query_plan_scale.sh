#!/usr/bin/env bash
# The device manager at scale: camsim plays N cameras (default 500) on 127.0.x.y, and
# query_plan_scale finds them and asks each its whole query plan.
#   bench/query_plan_scale.sh BUILD_DIR [CAMERAS [QUERY_PLAN_SCALE_OPTION]...]
# for example "bench/query_plan_scale.sh build 500 --no-capture" to receive through sockets only.
# Prints the client's wall time until every camera is present and until every query plan is
# complete, its CPU time and peak RSS, and camsim's totals. Runs itself inside an isolated network
# namespace.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [[ "${VELMORA_NETNS:-}" != "1" ]]; then
  exec "$here/../scripts/netns-run.sh" -- "$0" "$@"
fi

build="$(cd "${1:?usage: query_plan_scale.sh BUILD_DIR [CAMERAS [QUERY_PLAN_SCALE_OPTION]...]}" && pwd)"
cameras="${2:-500}"
shift $(($# < 2 ? $# : 2))
limit_s=60
[[ "$cameras" =~ ^[0-9]+$ && "$cameras" -ge 1 && "$cameras" -le 50000 ]] ||
  { echo "query_plan_scale.sh: CAMERAS must be 1..50000" >&2; exit 2; }
camsim="$build/tools/camsim/camsim"
client="$build/bench/query_plan_scale"
for tool in "$camsim" "$client"; do
  [[ -x "$tool" ]] || { echo "query_plan_scale.sh: $tool is not built" >&2; exit 1; }
done


bench_name=query_plan_scale.sh
# shellcheck source=bench/camsim_fleet.sh
source "$here/camsim_fleet.sh"
fleet_raise_file_limit "$cameras"

# Camera i sits on 127.0.(1 + i / 250).(1 + i % 250), outside the client's own /24, with id
# 56xxxx00 (its children take the last byte 1..4) and a distinct serial. Every fourth camera is on
# the encrypted channel, every second has an SD card, every third announces the frame-range query;
# the types rotate over the three categories of CameraType.ini (both sensor families); every tenth
# has Wi-Fi, every twentieth 3G, and every twenty-fifth is a recorder with 4 children.
scenario="$workdir/scale.ini"
types=(20 40 50)
children=0
for ((i = 0; i < cameras; ++i)); do
  channel=plain
  ((i % 4 == 3)) && channel=encrypted
  printf '[camera]\nlabel = c%d\naddress = 127.0.%d.%d\nid = 56%04X00\nname = Bench %d\n' \
    "$i" $((1 + i / 250)) $((1 + i % 250)) "$i" "$i"
  printf 'serial = VMB%09d\nchannel = %s\nsd = %d\ncameratype = %d\n' \
    "$i" "$channel" $((i % 2 == 0)) "${types[i % 3]}"
  ((i % 3 == 1)) && printf 'framerange = yes\nframerates = 5,10,15,30\n'
  ((i % 10 == 5)) && printf 'wifi = yes\n'
  ((i % 20 == 7)) && printf '3g = yes\n'
  if ((i % 25 == 24)); then
    printf 'children = 4\n'
    children=$((children + 4))
  fi
  printf '\n'
done >"$scenario"

fleet_start "$camsim" "$scenario" 900 60

# The camera-type table gives the categories that choose the sensor steps.
mkdir -p "$workdir/config"
cp "$here/../resources/CameraType.ini" "$workdir/config/"
rc=0
"$client" --cameras "$cameras" --children "$children" --interface 127.0.0.1 \
  --config-dir "$workdir/config" --limit "$limit_s" "$@" 2>"$workdir/client.err" || rc=$?

echo "camsim totals             : $(fleet_stop)"
echo "client options            : ${*:-(none)}"
if [[ "$rc" -ne 0 ]]; then
  cat "$workdir/client.err" >&2
  echo "query_plan_scale.sh: query_plan_scale exit code $rc" >&2
  exit 1
fi
