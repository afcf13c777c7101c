#!/usr/bin/python3
"""A live RTSP server as a camera offers it, for tests and for camsim: a moving test picture in
H.264 (and H.265) with a sine tone, served on the paths main.h264, sub.h264 and main.h265. The sub
stream is the main picture at half size. Prints "ready" on stdout once it listens; runs until
SIGTERM or SIGINT.

  rtsp_server.py --port P [--bind 127.0.0.x] [--size WxH] [--fps N] [--audio aac|pcmu|none]
                 [--tone HZ] [--tcp-only]

--tcp-only refuses RTP over UDP, as servers behind some firewalls do, so clients must use TCP.

With VELMORA_RTSP_SEND_LOG=FILE in the environment, the server writes a line "MEDIA RTP_TS MONO_US"
to FILE for every video picture it sends: the number of the stream session (1 for the first client's),
the picture's RTP timestamp and the CLOCK_MONOTONIC time, in microseconds, at which its last packet
left the payloader. What is sent does not change; the benchmarks read the delay from it.

Run it only inside an isolated network namespace (scripts/netns-run.sh). It needs the system
python3 with python3-gi and the GStreamer RTSP server (gir1.2-gst-rtsp-server-1.0).
"""
import argparse
import os
import signal
import struct
import sys
import threading
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402


def parse_size(text):
    width, _, height = text.lower().partition("x")
    size = (int(width), int(height))
    if size[0] < 16 or size[1] < 16 or size[0] % 2 or size[1] % 2:
        raise argparse.ArgumentTypeError(f"bad size {text}: even numbers of at least 16 expected")
    return size


def parse_args():
    parser = argparse.ArgumentParser(description="Live RTSP test server (main.h264, sub.h264, main.h265)")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--size", type=parse_size, default=(640, 360))
    parser.add_argument("--fps", type=int, default=25)
    parser.add_argument("--audio", choices=("aac", "pcmu", "none"), default="aac")
    parser.add_argument("--tone", type=float, default=1000.0)
    parser.add_argument("--tcp-only", action="store_true")
    return parser.parse_args()


def video_branch(encoder, size, fps):
    width, height = size
    # The SMPTE bars scroll so that every picture differs.
    raw = (f"videotestsrc is-live=true pattern=smpte horizontal-speed=4 "
           f"! video/x-raw,width={width},height={height},framerate={fps}/1,format=I420 ! queue")
    if encoder == "h265":
        return (f"{raw} ! x265enc tune=zerolatency speed-preset=ultrafast key-int-max={fps} "
                f"! video/x-h265,profile=main ! rtph265pay name=pay0 pt=96 config-interval=1")
    return (f"{raw} ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max={fps} bframes=0 "
            f"! video/x-h264,profile=main ! rtph264pay name=pay0 pt=96 config-interval=1")


def audio_branch(kind, tone_hz):
    if kind == "none":
        return ""
    source = f"audiotestsrc is-live=true wave=sine freq={tone_hz} volume=0.5 ! audioconvert ! audioresample"
    if kind == "pcmu":
        return f" {source} ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay name=pay1 pt=0"
    return (f" {source} ! audio/x-raw,rate=16000,channels=1 ! voaacenc bitrate=32000 "
            f"! rtpmp4gpay name=pay1 pt=97")


def half(size):
    return (max(16, size[0] // 4 * 2), max(16, size[1] // 4 * 2))


class SendLog:
    """The send time of every video picture (its packet with the marker bit), per stream session."""

    def __init__(self, path):
        self._file = open(path, "w", buffering=1)
        self._lock = threading.Lock()
        self._sessions = 0

    def watch(self, factory):
        factory.connect("media-configure", self._on_media)

    def close(self):
        self._file.close()

    def _on_media(self, _factory, media):
        with self._lock:
            self._sessions += 1
            session = self._sessions
        payloader = media.get_element().get_by_name("pay0")
        payloader.get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER | Gst.PadProbeType.BUFFER_LIST,
                                                  self._on_packets, session)

    def _on_packets(self, _pad, info, session):
        now_us = time.monotonic_ns() // 1000
        if info.type & Gst.PadProbeType.BUFFER_LIST:
            packets = info.get_buffer_list()
            buffers = [packets.get(i) for i in range(packets.length())]
        else:
            buffers = [info.get_buffer()]
        for buffer in buffers:
            header = buffer.extract_dup(0, 8)
            if len(header) == 8 and header[1] & 0x80:  # the picture's last packet
                with self._lock:
                    self._file.write(f"{session} {struct.unpack('>I', header[4:8])[0]} {now_us}\n")
        return Gst.PadProbeReturn.OK


def main():
    args = parse_args()
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address(args.bind)
    server.set_service(str(args.port))
    mounts = server.get_mount_points()
    send_log = SendLog(os.environ["VELMORA_RTSP_SEND_LOG"]) if os.environ.get("VELMORA_RTSP_SEND_LOG") else None
    streams = {
        "/main.h264": video_branch("h264", args.size, args.fps),
        "/sub.h264": video_branch("h264", half(args.size), args.fps),
        "/main.h265": video_branch("h265", args.size, args.fps),
    }
    for path, video in streams.items():
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch(f"( {video}{audio_branch(args.audio, args.tone)} )")
        factory.set_shared(True)
        if args.tcp_only:
            factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP)
        if send_log:
            send_log.watch(factory)
        mounts.add_factory(path, factory)

    loop = GLib.MainLoop()
    if server.attach(None) == 0:
        print(f"cannot listen on {args.bind}:{args.port}", file=sys.stderr)
        return 1
    for signum in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signum, loop.quit)
    print("ready", flush=True)
    # Whoever started us may stop reading once it has seen "ready".
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, sys.stdout.fileno())
    os.close(devnull)
    loop.run()
    if send_log:
        send_log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
