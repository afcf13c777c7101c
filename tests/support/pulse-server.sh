#!/usr/bin/env bash
# A private PulseAudio server for sound tests. Run it only inside the test's own network
# namespace (scripts/netns-run.sh); it never touches the machine's sound server.
#
#   pulse-server.sh start DIR     starts the server in the background and waits until it answers;
#                                 prints PULSE_SERVER=... for the caller to export
#   pulse-server.sh stop DIR      stops it (by the process id it recorded) and waits for it to end
#
# Everything lives in DIR: the server socket DIR/native, XDG_RUNTIME_DIR and HOME of the server,
# its log DIR/pulse.log and pid DIR/pulse.pid. The server has:
#   - output "velmora_speaker" (module-null-sink), the default output; what is played there can be
#     recorded from "velmora_speaker.monitor", e.g. parec -d velmora_speaker.monitor --raw ...
#   - input "velmora_mic" (module-pipe-source, s16le 16000 Hz mono), the default input. It delivers
#     exactly what is written into the FIFO DIR/mic.fifo, e.g.
#       ffmpeg -re -f lavfi -i sine=frequency=1000:sample_rate=16000 -f s16le -ac 1 - > DIR/mic.fifo
#     Sound written there reaches recorders in other formats converted by the server.
# Clients find the server through PULSE_SERVER=unix:DIR/native (autospawn is off).
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
[[ -n "$cmd" && -n "$dir" ]] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
dir="$(mkdir -p "$dir" && cd "$dir" && pwd)"

case "$cmd" in
  start)
    mkdir -p "$dir/runtime" "$dir/home"
    chmod 700 "$dir/runtime"
    rm -f "$dir/mic.fifo"  # the pipe source makes it
    export XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" PULSE_SERVER="unix:$dir/native"
    unset DBUS_SESSION_BUS_ADDRESS
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
      --realtime=no --high-priority=no --disable-shm=yes --log-target="file:$dir/pulse.log" ${VELMORA_PULSE_LOG_LEVEL:+--log-level=$VELMORA_PULSE_LOG_LEVEL} \
      -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
      -L "module-null-sink sink_name=velmora_speaker rate=48000 channels=2" \
      -L "module-pipe-source source_name=velmora_mic file=$dir/mic.fifo format=s16le rate=16000 channels=1" </dev/null >/dev/null 2>&1 &
    echo $! > "$dir/pulse.pid"
    for _ in $(seq 1 100); do
      if pactl info >/dev/null 2>&1; then
        pactl set-default-sink velmora_speaker && pactl set-default-source velmora_mic || break
        echo "PULSE_SERVER=$PULSE_SERVER"
        exit 0
      fi
      kill -0 "$(cat "$dir/pulse.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "pulse-server.sh: the server did not start; see $dir/pulse.log" >&2
    exit 1
    ;;
  stop)
    [[ -f "$dir/pulse.pid" ]] || exit 0
    pid="$(cat "$dir/pulse.pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/pulse.pid"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
