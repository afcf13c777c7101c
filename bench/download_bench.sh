#!/usr/bin/env bash
# SD-card download speed: camsim serves a recording of MINUTES minutes (default 60) of 1080p25
# H.264 at 4 Mbit/s (encoded here by ffmpeg, 60 s looped) as fast as the client acknowledges, and
# velmoractl downloads it into AVI files. Beside it, in the same run, ffmpeg copies the same
# elementary stream (the same 60 s repeated to the same length) into one AVI file (-c copy). Prints
# MB/s of both, the client's CPU time and the ratio.
#   bench/download_bench.sh BUILD_DIR [MINUTES]
# Runs itself inside an isolated network namespace.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [[ "${VELMORA_NETNS:-}" != "1" ]]; then
  exec "$here/../scripts/netns-run.sh" -- "$0" "$@"
fi

build="$(cd "${1:?usage: download_bench.sh BUILD_DIR [MINUTES]}" && pwd)"
minutes="${2:-60}"
[[ "$minutes" =~ ^[0-9]+$ && "$minutes" -ge 1 && "$minutes" -le 1440 ]] ||
  { echo "download_bench.sh: MINUTES must be 1..1440" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "download_bench.sh: needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
camsim="$build/tools/camsim/camsim"
velmoractl="$build/src/velmoractl"
workdir="$(mktemp -d)"
camsim_pid=""
cleanup() {
  [[ -n "$camsim_pid" ]] && kill "$camsim_pid" 2>/dev/null && wait "$camsim_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

echo "encoding 60 s of 1080p25 H.264 at 4 Mbit/s ..."
ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 60 -c:v libx264 -preset veryfast \
  -profile:v main -b:v 4M -maxrate 4M -bufsize 8M -g 50 -f h264 "$workdir/source.h264"

end_h=$((minutes / 60)); end_m=$((minutes % 60))
cat > "$workdir/bench.ini" <<INI
[camera]
label = bench
address = 127.0.0.20
name = bench
sd = yes
msversion = 4
video = $workdir/source.h264
recording = 20261215 00:00:00-$(printf '%02d:%02d:00' "$end_h" "$end_m")
INI
"$camsim" "$workdir/bench.ini" --duration 7200 > "$workdir/camsim.out" 2> "$workdir/camsim.err" &
camsim_pid=$!
for _ in $(seq 100); do grep -q "camsim ready" "$workdir/camsim.out" && break; sleep 0.1; done
grep -q "camsim ready" "$workdir/camsim.out" || { echo "camsim did not start" >&2; cat "$workdir/camsim.err" >&2; exit 1; }

mkdir -p "$workdir/config" "$workdir/run" && chmod 700 "$workdir/run"
XDG_RUNTIME_DIR="$workdir/run" /usr/bin/time -f "%e %U %S" -o "$workdir/ours.time" \
  "$velmoractl" --interface 127.0.0.1 --config-dir "$workdir/config" \
  download 127.0.0.20 --all --dir "$workdir/rec" --json > "$workdir/ours.json"
read -r ours_wall ours_user ours_sys < "$workdir/ours.time"
ours_bytes=$(cat "$workdir"/rec/bench/*.avi | wc -c)
files=$(ls "$workdir"/rec/bench/*.avi | wc -l)
grep -q '"status": "done"' "$workdir/ours.json" || { echo "the download did not complete" >&2; cat "$workdir/ours.json" >&2; exit 1; }
rm -rf "$workdir/rec"

# Annex B streams join by plain concatenation.
for ((i = 0; i < minutes; ++i)); do cat "$workdir/source.h264"; done > "$workdir/looped.h264"
/usr/bin/time -f "%e %U %S" -o "$workdir/ffmpeg.time" \
  ffmpeg -v error -r 25 -f h264 -i "$workdir/looped.h264" -c copy -f avi "$workdir/ref.avi"
read -r ref_wall ref_user ref_sys < "$workdir/ffmpeg.time"
ref_bytes=$(wc -c < "$workdir/ref.avi")

awk -v ob="$ours_bytes" -v ow="$ours_wall" -v ou="$ours_user" -v os="$ours_sys" -v f="$files" \
    -v rb="$ref_bytes" -v rw="$ref_wall" -v ru="$ref_user" -v rs="$ref_sys" -v m="$minutes" 'BEGIN {
  omb = ob / 1e6 / ow; rmb = rb / 1e6 / rw;
  printf "recording            %d min of 1080p25 H.264 at 4 Mbit/s\n", m;
  printf "velmoractl download  %.1f MB in %d files, %.2f s wall, %.2f s CPU (%.2f user + %.2f sys): %.1f MB/s\n", ob / 1e6, f, ow, ou + os, ou, os, omb;
  printf "ffmpeg -c copy       %.1f MB, %.2f s wall, %.2f s CPU: %.1f MB/s\n", rb / 1e6, rw, ru + rs, rmb;
  printf "ratio                %.2f x ffmpeg (goal 1.5)\n", omb / rmb;
}'
