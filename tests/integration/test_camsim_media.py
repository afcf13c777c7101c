"""camsim's media side: a receiver asks for the live stream with the start-video command, puts the
segments back together and checks every frame header; the video elementary stream it rebuilt equals
what camsim says it sent and decodes (ffmpeg framemd5) to the same pictures as the source file; the
audio decodes to the 1000 Hz tone. Also the multicast route, stop, playback with its prefix and the
end-of-stream packet, faults on media datagrams, and talk packets landing in the camera's file."""
import calendar
import collections
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(["127.0.0.20", "127.0.0.21", "127.0.0.22", "127.0.0.23", "127.0.0.24"])

MEDIA = os.path.join(os.environ["VELMORA_BUILD"], "media")
MEDIA_GROUP = "236.5.7.21"
STREAM_S = 3

# label, address, id, video file, video mode, audio file, audio mode
CAMERAS = [
    ("h264aac", "127.0.0.20", "48324141", "h264_320x240.h264", 0x61, "tone.aac", 0x71),
    ("m4vgsm", "127.0.0.21", "4D344753", "mpeg4_352x288.m4v", 0x51, "tone.gsm", 0x21),
    ("m4vulaw", "127.0.0.22", "4D34554C", "mpeg4_352x288.m4v", 0x31, "tone.ulaw", 0x81),
    ("m4vplain", "127.0.0.23", "4D345031", "mpeg4_352x288.m4v", 0x11, "tone.gsm", 0x21),
]
AUDIO_RATE = {0x71: 16000, 0x21: 8000, 0x81: 8000}


def command(code, camera_id, body, source="127.0.0.1"):
    return bytes([0x90, code, 0, 0]) + struct.pack(">HH", 16 + len(body), 0) + socket.inet_aton(source) + \
        camera_id + body


def start_video(camera_id, address, port, kind=0):
    return command(0x41, camera_id, bytes(16) + socket.inet_aton(address) + struct.pack(">HBB", port, 0, kind))


def stop_video(camera_id):
    return command(0x42, camera_id, bytes(16))


def record_request(camera_id, seq, code, payload=b""):
    packet = bytes([0xB0, code]) + struct.pack(">HHHII", 1, 1, 0, 0, 0) + payload
    return command(0x59, camera_id, struct.pack(">I", seq) + packet)


class Reassembler:
    """Segments back into frames, by segment sequence; frames in the order they complete."""

    def __init__(self):
        self.parts, self.frames, self.segments = {}, [], []

    def add(self, datagram):
        kind, _, seq, offset = struct.unpack(">BBHI", datagram[:8])
        payload = datagram[8:]
        self.segments.append((kind, seq, offset, len(payload)))
        part = self.parts.setdefault(seq, {"pieces": {}, "final": None})
        part["pieces"][offset * 256] = payload
        if kind in (0, 1):
            part["final"] = offset * 256 + len(payload)
        if part["final"] is not None:
            data, position = b"", 0
            while position in part["pieces"]:
                data += part["pieces"][position]
                position += len(part["pieces"][position])
            if position == part["final"]:
                self.frames.append(data)
                del self.parts[seq]


def receive(sock, seconds, reassembler=None):
    reassembler = reassembler or Reassembler()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sock], [], [], max(0.0, deadline - time.monotonic()))
        if ready:
            reassembler.add(sock.recv(2048))
    return reassembler


def receiver(address="127.0.0.1", port=0):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    sock.bind((address, port))
    return sock


def split_frame(frame):
    """(type, sub sequence, sequence read big-endian, sequence read little-endian, id bytes, payload)."""
    return frame[0], frame[1], struct.unpack(">H", frame[2:4])[0], struct.unpack("<H", frame[2:4])[0], \
        frame[4:8], frame[8:]


def ffmpeg(*args, data=None):
    return subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", *args], input=data,
                          capture_output=True, check=True).stdout


def picture_md5s(path_or_data, fmt, frames=None):
    """The decoded pictures' MD5s, in order (ffmpeg framemd5)."""
    limit = ["-frames:v", str(frames)] if frames else []
    if isinstance(path_or_data, bytes):
        out = ffmpeg("-f", fmt, "-i", "pipe:0", *limit, "-f", "framemd5", "-", data=path_or_data)
    else:
        out = ffmpeg("-f", fmt, "-i", path_or_data, *limit, "-f", "framemd5", "-")
    return [line.split(",")[-1].strip() for line in out.decode().splitlines() if line and not line.startswith("#")]


def tone_frequency(pcm, rate):
    """The frequency of a 16-bit mono tone by its rising zero crossings, the first 10 ms skipped."""
    samples = struct.unpack(f"<{len(pcm) // 2}h", pcm)[rate // 100:]
    rising = sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)
    return rising * rate / len(samples)


def decode_audio(data, mode):
    fmt = {0x71: "aac", 0x21: "gsm", 0x81: "mulaw"}[mode]
    rate = AUDIO_RATE[mode]
    extra = ["-ar", "8000", "-ac", "1"] if mode != 0x71 else []
    return ffmpeg("-f", fmt, *extra, "-i", "pipe:0", "-f", "s16le", "-ac", "1", "-ar", str(rate), "-", data=data), rate


class SocketsClosed(unittest.TestCase):
    def socket(self, sock):
        self.addCleanup(sock.close)
        return sock


class MediaTest(SocketsClosed):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        sections = []
        for label, address, cam_id, video, vmode, audio, _ in CAMERAS:
            sections.append(f"""
[camera]
label = {label}
address = {address}
id = {cam_id}
video = {video}
videomode = 0x{vmode:02X}
audio = {audio}
streamtime = {STREAM_S}
dumpvideo = {cls.path(label + '.video')}
dumpaudio = {cls.path(label + '.audio')}
talkfile = {cls.path(label + '.talk')}
recording = 20261215 08:00:00-08:00:02
recording = 20261215 09:00:00-09:00:01
""")
        sections.append(f"""
[camera]
label = group
address = 127.0.0.24
id = 47525031
video = h264_320x240.h264
audio = tone.gsm
mediaroute = multicast
streamtime = 2
duplicate = 1
""")
        cls.camsim = h.Camsim("".join(sections), "--stats")

    @classmethod
    def tearDownClass(cls):
        cls.stats = cls.camsim.stop()
        cls.dir.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir.name, name)

    def test_live_streams_rebuild_to_what_was_sent(self):
        client = self.socket(h.client_socket())
        receivers = [self.socket(receiver()) for _ in CAMERAS]
        for (label, address, cam_id, *_), sock in zip(CAMERAS, receivers):
            client.sendto(start_video(bytes.fromhex(cam_id), "127.0.0.1", sock.getsockname()[1]),
                          (address, h.PLAIN_UNICAST_PORT))
        results = [Reassembler() for _ in CAMERAS]
        deadline = time.monotonic() + STREAM_S + 1.5
        while time.monotonic() < deadline:
            ready, _, _ = select.select(receivers, [], [], 0.1)
            for sock in ready:
                results[receivers.index(sock)].add(sock.recv(2048))
        for camera, result in zip(CAMERAS, results):
            with self.subTest(camera=camera[0]):
                self.check_live(camera, result)

    def check_live(self, camera, result):
        label, _, cam_id, video_file, vmode, _, amode = camera
        for kind, _, offset, length in result.segments:
            self.assertIn(kind, (0, 1, 2))
            self.assertEqual(offset % 5, 0)
            if kind == 2:
                self.assertEqual(length, 1280)
        self.assertFalse(result.parts, "every frame complete")
        video, audio = [], []
        for frame in result.frames:
            (video if frame[0] == vmode else audio).append(frame)
        # Paced at 25 frames/s for the stream time, audio at its real duration.
        self.assertAlmostEqual(len(video), 25 * STREAM_S, delta=6)
        self.assertTrue(all(f[0] == amode for f in audio))

        elementary, last = b"", None
        for frame in video:
            _, sub, seq, _, frame_id, payload = split_frame(frame)
            self.assertEqual(frame_id, bytes.fromhex(cam_id))
            if vmode in (0x51, 0x61):
                self.assertEqual(payload[:2], bytes([10, 0]))
                seconds, micro = struct.unpack(">II", payload[2:10])
                self.assertLess(abs(seconds - time.time()), 30)
                self.assertLess(micro, 1000000)
                payload = payload[10:]
            key = payload.startswith(b"\x00\x00\x00\x01\x67") if vmode == 0x61 else payload.startswith(b"\x00\x00\x01\xb0")
            self.assertEqual(key, sub == 0, f"frame {seq}/{sub}: ucSubSeq 0 exactly at key frames")
            if last is not None:
                expected = (last[0] + 1, 0) if sub == 0 else (last[0], last[1] + 1)
                self.assertEqual((seq, sub), expected)
            last = (seq, sub)
            elementary += payload
        with open(self.path(label + ".video"), "rb") as f:
            self.assertEqual(elementary, f.read()[:len(elementary)])
        fmt = "h264" if vmode == 0x61 else "m4v"
        source = os.path.join(MEDIA, video_file)
        self.assertEqual(picture_md5s(elementary, fmt)[:50], picture_md5s(source, fmt, frames=50))

        samples, sequence = b"", None
        for frame in audio:
            _, _, seq_be, seq_le, frame_id, payload = split_frame(frame)
            self.assertEqual(frame_id, bytes.fromhex(cam_id))
            seq = seq_le if amode == 0x21 else seq_be
            if sequence is not None:
                self.assertEqual(seq, (sequence + 1) & 0xFFFF)
            sequence = seq
            if amode == 0x81:
                self.assertEqual(struct.unpack(">I", payload[:4])[0], len(samples), "first sample number")
                payload = payload[4:]
            samples += payload
        with open(self.path(label + ".audio"), "rb") as f:
            self.assertEqual(samples, f.read()[:len(samples)])
        pcm, rate = decode_audio(samples, amode)
        self.assertAlmostEqual(len(pcm) / 2 / rate, STREAM_S, delta=0.5)
        self.assertAlmostEqual(tone_frequency(pcm, rate), 1000, delta=15)

    def test_multicast_route_and_stop(self):
        group = self.socket(h.group_listener(MEDIA_GROUP, 8100))
        group.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
        client = self.socket(h.client_socket())
        cam_id = bytes.fromhex("47525031")
        client.sendto(start_video(cam_id, "127.0.0.1", 8103), ("127.0.0.24", h.PLAIN_UNICAST_PORT))
        result = receive(group, 0.6)
        self.assertGreater(len(result.frames), 20)
        # duplicate=1: every segment arrives twice (the last one's copy may fall after the window).
        copies = collections.Counter((seq, offset) for _, seq, offset, _ in result.segments)
        self.assertLessEqual(sum(1 for n in copies.values() if n != 2), 1)
        self.assertLessEqual(max(copies.values()), 2)
        client.sendto(stop_video(cam_id), ("127.0.0.24", h.PLAIN_UNICAST_PORT))
        time.sleep(0.2)
        receive(group, 0.1)
        self.assertEqual(receive(group, 0.5).segments, [], "nothing after stop video")

    def test_playback_controls(self):
        cam_id = bytes.fromhex(CAMERAS[0][2])
        client = self.socket(h.client_socket())
        sock = self.socket(receiver())
        camera = (CAMERAS[0][1], h.PLAIN_UNICAST_PORT)
        start = calendar.timegm((2026, 12, 15, 8, 0, 0))
        seq = iter(range(11, 100))

        def control(code, payload=b"", wait_s=0.5):
            client.sendto(record_request(cam_id, next(seq), code, payload), camera)
            return [f for f in receive(sock, wait_s).frames if f[12] == 0x61]

        client.sendto(start_video(cam_id, "127.0.0.1", sock.getsockname()[1], kind=1), camera)
        frames = control(0x32, struct.pack(">IBBIIII", 2, 0, 0, start, 0, 2145916800, 0))
        self.assertEqual(frames, [], "frame by frame: nothing until asked")
        first, second = control(0x42), control(0x42)
        self.assertEqual([len(first), len(second)], [1, 1])
        self.assertEqual(first[0][13], 0, "the first picture is a key picture")
        self.assertEqual(struct.unpack(">II", first[0][22:30]), (start, 0))
        self.assertEqual(struct.unpack(">II", second[0][22:30]), (start, 40000))
        self.assertAlmostEqual(len(control(0x3C, bytes([1]))), 12, delta=3)
        control(0x36, wait_s=0.2)
        self.assertEqual(receive(sock, 0.5).segments, [], "nothing while paused")
        # Its stream time (3 s) is nearly over: the playback heartbeat, start video again, extends it.
        client.sendto(start_video(cam_id, "127.0.0.1", sock.getsockname()[1], kind=1), camera)
        resumed = control(0x38)
        self.assertAlmostEqual(len(resumed), 12, delta=3)
        control(0x34, wait_s=0.2)
        self.assertEqual(receive(sock, 0.5).segments, [], "nothing after stop")

    def test_playback_walks_the_recordings_and_reports_the_end(self):
        cam_id = bytes.fromhex(CAMERAS[0][2])
        client = self.socket(h.client_socket())
        sock = self.socket(receiver())
        camera = (CAMERAS[0][1], h.PLAIN_UNICAST_PORT)
        start = calendar.timegm((2026, 12, 15, 8, 0, 0))  # a record time
        client.sendto(record_request(cam_id, 1, 0x6A, struct.pack(">I", 0)), camera)
        client.sendto(start_video(cam_id, "127.0.0.1", sock.getsockname()[1], kind=1), camera)
        time.sleep(0.2)
        client.sendto(record_request(cam_id, 2, 0x32, struct.pack(">IBBIIII", 2, 0, 2, start - 100, 0,
                                                                   2145916800, 0)), camera)
        result = receive(sock, 2.5)
        positions = []
        for frame in result.frames:
            self.assertEqual(frame[:4], bytes(4))
            position, end = struct.unpack(">II", frame[4:12])
            self.assertEqual(frame[16:20], cam_id)
            if frame[12] == 0x61:
                positions.append((position, end))
                seconds = struct.unpack(">I", frame[12 + 10:12 + 14])[0]
                self.assertEqual(seconds, position)
        # 2 s at 08:00, then 1 s at 09:00: 75 pictures at 25 frames/s, twice as fast at speed 2.
        self.assertEqual(len(positions), 75)
        self.assertEqual(positions[0], (start, start + 2))
        self.assertEqual(positions[50], (start + 3600, start + 3601))
        self.assertEqual(positions[-1][0], start + 3600)
        answers = h.receive_all(client, first_timeout_s=2.0)
        packets = [d[16:] for d, _ in answers if d[1] == 0x59]
        self.assertTrue(any(p[4:6] == b"\xb0\x40" for p in packets), "record stream finished")


class TalkTest(SocketsClosed):
    def test_talk_packets_land_in_the_file(self):
        with tempfile.TemporaryDirectory() as folder:
            talk = os.path.join(folder, "talk.ulaw")
            camsim = h.Camsim(f"[camera]\naddress = 127.0.0.20\nid = 54414C4B\ntalkfile = {talk}\n", "--stats")
            client = self.socket(h.client_socket())
            blocks = [bytes([n]) * (80 + n) for n in range(5)]
            for seq, block in enumerate(blocks):
                body = bytes([0x81, 0]) + struct.pack(">H", seq) + bytes.fromhex("54414C4B") + block
                client.sendto(command(0x4E, bytes.fromhex("54414C4B"), body), ("127.0.0.20", h.PLAIN_UNICAST_PORT))
            wrong_id = bytes([0x81, 0, 0, 9]) + bytes.fromhex("4B4C4154") + b"xx"
            client.sendto(command(0x4E, bytes.fromhex("54414C4B"), wrong_id), ("127.0.0.20", h.PLAIN_UNICAST_PORT))
            time.sleep(0.5)
            stats = h.parse_stats(camsim.stop())
            with open(talk, "rb") as f:
                self.assertEqual(f.read(), b"".join(blocks))
            self.assertEqual(stats["cam1"]["talk"], 5)
            self.assertEqual(stats["cam1"]["talkbytes"], sum(map(len, blocks)))


if __name__ == "__main__":
    unittest.main()
