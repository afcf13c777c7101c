#!/usr/bin/env bash
# The desktop program idle with many cameras listed: camsim plays N cameras (default 1000, the
# scenario of discovery_scale.sh), velmora runs on a private Xvfb display, finds them and lists them,
# and after a warm-up nobody touches it for a measured span.
#   bench/desktop_idle.sh BUILD_DIR [CAMERAS [WARMUP_S [MEASURE_S]]]
# Prints, over the measured span (default 60 s after a 40 s warm-up): velmora's user+system CPU
# seconds, scaled to a minute, its CPU per second as a row (bursts show there), its peak RSS since
# start, and camsim's CPU over the same span as the reference (the work of answering the searches
# the program sends). Runs itself inside an isolated network namespace.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [[ "${VELMORA_NETNS:-}" != "1" ]]; then
  exec "$here/../scripts/netns-run.sh" -- "$0" "$@"
fi

build="$(cd "${1:?usage: desktop_idle.sh BUILD_DIR [CAMERAS [WARMUP_S [MEASURE_S]]]}" && pwd)"
cameras="${2:-1000}"
warmup_s="${3:-40}"
measure_s="${4:-60}"
for number in "$cameras" "$warmup_s" "$measure_s"; do
  [[ "$number" =~ ^[0-9]+$ && "$number" -ge 1 ]] ||
    { echo "desktop_idle.sh: CAMERAS, WARMUP_S and MEASURE_S are positive numbers" >&2; exit 2; }
done
camsim="$build/tools/camsim/camsim"
velmora="$build/velmora"
for tool in "$camsim" "$velmora"; do
  [[ -x "$tool" ]] || { echo "desktop_idle.sh: $tool is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "desktop_idle.sh: needs Xvfb" >&2; exit 1; }

bench_name=desktop_idle.sh
# shellcheck source=bench/camsim_fleet.sh
source "$here/camsim_fleet.sh"
fleet_raise_file_limit "$cameras"

xvfb_pid=""
velmora_pid=""
stop_desktop() {
  for pid in "$velmora_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] || continue
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  velmora_pid=""
  xvfb_pid=""
}
trap 'stop_desktop; fleet_cleanup' EXIT

scenario="$workdir/scale.ini"
fleet_discovery_scenario "$cameras" >"$scenario"
fleet_start "$camsim" "$scenario" $((warmup_s + measure_s + 60)) 30

# Xvfb writes the number of the free display it took to the descriptor given.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$workdir/display" 2>"$workdir/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 300); do
  [[ -s "$workdir/display" ]] && break
  sleep 0.1
done
display="$(head -n1 "$workdir/display")"
[[ -n "$display" ]] || { cat "$workdir/xvfb.err" >&2; echo "$bench_name: Xvfb did not start" >&2; exit 1; }

# Own config and runtime folders: the single-instance lock must not meet another copy's.
mkdir -p "$workdir/config" "$workdir/run"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$workdir/run" \
  "$velmora" --interface 127.0.0.1 --config-dir "$workdir/config" >"$workdir/velmora.out" 2>"$workdir/velmora.err" &
velmora_pid=$!

# User + system CPU of a process in clock ticks (fields 14 and 15 of /proc/PID/stat; the command
# name in field 2 has no spaces here).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
alive() { kill -0 "$velmora_pid" 2>/dev/null || { cat "$workdir/velmora.err" >&2; echo "$bench_name: velmora ended" >&2; exit 1; }; }
sleep "$warmup_s"
alive

hz="$(getconf CLK_TCK)"
velmora_start="$(cpu_ticks "$velmora_pid")"
camsim_start="$(cpu_ticks "$camsim_pid")"
per_second=()
previous="$velmora_start"
for ((s = 0; s < measure_s; ++s)); do
  sleep 1
  alive
  now="$(cpu_ticks "$velmora_pid")"
  per_second+=($((now - previous)))
  previous="$now"
done
velmora_ticks=$((previous - velmora_start))
camsim_ticks=$(($(cpu_ticks "$camsim_pid") - camsim_start))
peak_kb="$(awk '/^VmHWM/ {print $2}' "/proc/$velmora_pid/status")"
stop_desktop
sent="$(fleet_stop)"

seconds() { awk -v t="$1" -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}'; }
per_minute() { awk -v t="$1" -v hz="$hz" -v s="$measure_s" 'BEGIN {printf "%.2f", t / hz * 60 / s}'; }
echo "cameras simulated      : $cameras ($((cameras / 4)) encrypted)"
echo "warm-up, measured      : $warmup_s s, $measure_s s"
echo "velmora CPU (u+s)      : $(seconds "$velmora_ticks") s, $(per_minute "$velmora_ticks") s per minute"
echo "velmora CPU per second : ${per_second[*]} (1/$hz s)"
echo "velmora peak RSS       : $peak_kb kB"
echo "camsim CPU (reference) : $(seconds "$camsim_ticks") s, $(per_minute "$camsim_ticks") s per minute"
echo "velmora / camsim CPU   : $(awk -v a="$velmora_ticks" -v b="$camsim_ticks" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}')"
echo "camsim totals          : $sent"
