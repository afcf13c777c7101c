# shellcheck shell=bash
# Shared by the scale benchmarks (sourced, not run): a work folder removed on exit, the open-file
# limit camsim needs for N cameras, the discovery scenario, and starting and stopping camsim with its
# totals.
# The sourcing script sets bench_name (for messages) first.
: "${bench_name:?set by the sourcing script}"

# camsim holds two sockets per camera (online and offline) plus its listeners.
fleet_raise_file_limit() {
  local need=$((2 * $1 + 256))
  if [[ "$(ulimit -n)" != unlimited && "$(ulimit -n)" -lt $need ]]; then
    ulimit -n $need || { echo "$bench_name: cannot raise the open file limit to $need" >&2; exit 1; }
  fi
}

# fleet_discovery_scenario N: the camsim scenario of N cameras on one network, on stdout.
# Camera i sits on 127.0.(1 + i / 250).(1 + i % 250), outside the client's own /24 so that only
# multicast and the unicast re-asks find it; ids 564Dxxxx and serials are distinct; every fourth
# camera answers on the encrypted channel, every second has an SD card.
fleet_discovery_scenario() {
  local i channel
  for ((i = 0; i < $1; ++i)); do
    channel=plain
    ((i % 4 == 3)) && channel=encrypted
    printf '[camera]\nlabel = c%d\naddress = 127.0.%d.%d\nid = 564D%04X\nname = Bench %d\n' \
      "$i" $((1 + i / 250)) $((1 + i % 250)) "$i" "$i"
    printf 'serial = VMB%09d\nchannel = %s\nsd = %d\n\n' "$i" "$channel" $((i % 2))
  done
}

workdir="$(mktemp -d)"
camsim_pid=""
fleet_cleanup() {
  if [[ -n "$camsim_pid" ]]; then
    kill -TERM "$camsim_pid" 2>/dev/null || true
    wait "$camsim_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
}
trap fleet_cleanup EXIT

# fleet_start CAMSIM SCENARIO DURATION_S READY_TIMEOUT_S
fleet_start() {
  "$1" "$2" --duration "$3" --stats >"$workdir/camsim.out" 2>"$workdir/camsim.err" &
  camsim_pid=$!
  for _ in $(seq $(($4 * 10))); do
    grep -q "camsim ready" "$workdir/camsim.out" && return 0
    kill -0 "$camsim_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$workdir/camsim.err" >&2
  echo "$bench_name: camsim not ready" >&2
  exit 1
}

# Stops camsim and prints its totals over all cameras: requests, ignored, answers, sent, senderrors.
# Callers take the totals with $(fleet_stop), a subshell where wait cannot reach camsim: so it
# waits until camsim has ended (a zombie has written all it will write), then reaps it if it can.
fleet_stop() {
  kill -TERM "$camsim_pid" 2>/dev/null || true
  while [[ -r "/proc/$camsim_pid/stat" && "$(cut -d' ' -f3 "/proc/$camsim_pid/stat" 2>/dev/null)" != Z ]]; do
    sleep 0.1
  done
  wait "$camsim_pid" 2>/dev/null || true
  camsim_pid=""
  awk '/^camsim stats/ {for (i = 3; i <= NF; ++i) {split($i, kv, "="); t[kv[1]] += kv[2]}}
    END {printf "requests=%d ignored=%d answers=%d sent=%d senderrors=%d",
         t["requests"], t["ignored"], t["answers"], t["sent"], t["senderrors"]}' "$workdir/camsim.out"
}
