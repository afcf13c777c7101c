"""velmoractl's live commands against camsim: talk (a tone reaches the camera's talk file in the
camera's codec and decodes to its pitch), listen (the camera's sound, played on a private sound
server, read back from its output, and written to a WAV file, also with no sound server at all), watch (the video written as
received decodes to the pictures camsim sent; under datagram faults every frame written is one that
camsim sent and the health record counts what is missing), snapshot (a PNG of the RTSP picture), and
the password test that refuses before anything is asked of the camera."""
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from pulse_server import PulseServer  # noqa: E402

CAMERAS = {
    # label: address, id, camera type, video, audio
    "aac": ("127.0.0.20", "4C495641", 5, "h264_320x240.h264", "tone.aac"),
    "ulaw": ("127.0.0.21", "4C495655", 20, "mpeg4_352x288.m4v", "tone.ulaw"),
    "gsm": ("127.0.0.22", "4C495647", 5, "mpeg4_352x288.m4v", "tone.gsm"),
    "faulty": ("127.0.0.23", "4C495646", 5, "mpeg4_352x288.m4v", "tone.gsm"),
    "locked": ("127.0.0.24", "4C49564C", 5, "h264_320x240.h264", "tone.aac"),
    "rtsp": ("127.0.0.25", "4C495652", 5, "h264_320x240.h264", "tone.aac"),
    # watched once each, so that their dump files hold only the watched stream
    "watch264": ("127.0.0.26", "4C495632", 5, "h264_320x240.h264", "tone.aac"),
    "watchm4v": ("127.0.0.27", "4C49564D", 20, "mpeg4_352x288.m4v", "tone.ulaw"),
    "watchnocap": ("127.0.0.28", "4C49564E", 5, "h264_320x240.h264", "tone.aac"),
}
FAULTS = "drop = 0.03\nduplicate = 0.03\nreorder = 0.03\n"
RTSP_PORT, RTSP_SIZE = 8554, (320, 240)
PASSWORD = "open sesame"
RTSP_SCRIPT = os.path.join(os.environ["VELMORA_SOURCE"], "tests", "media", "rtsp_server.py")

h.require_private_namespace([address for address, *_ in CAMERAS.values()])


def ffmpeg(*args, data=None):
    return subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", *args], input=data,
                          capture_output=True, check=True).stdout


def pcm_of(path, *input_options, rate):
    return ffmpeg(*input_options, "-i", path, "-f", "s16le", "-ac", "1", "-ar", str(rate), "-")


def tone_frequency(pcm, rate):
    """The frequency of a 16-bit mono tone from the median distance of its rising zero crossings, so
    that silence around it or a gap in it does not count; 0 with less than a second of tone."""
    samples = struct.unpack(f"<{len(pcm) // 2}h", pcm)
    rising = [i for i in range(1, len(samples)) if samples[i - 1] < 0 <= samples[i]]
    gaps = sorted(b - a for a, b in zip(rising, rising[1:]))
    if len(gaps) < 1000:
        return 0
    # The crossings fall on whole samples: the mean of the middle half keeps the fraction.
    middle = gaps[len(gaps) // 4:3 * len(gaps) // 4]
    return rate * len(middle) / sum(middle)


def picture_md5s(path, fmt):
    out = ffmpeg("-f", fmt, "-i", path, "-f", "framemd5", "-")
    return [line.split(",")[-1].strip() for line in out.decode().splitlines() if line and not line.startswith("#")]


def mpeg4_units(data):
    """The stream cut after each VOP: each unit is the headers in front of a VOP and the VOP."""
    starts = []
    i = data.find(b"\x00\x00\x01")
    while i >= 0:
        starts.append(i)
        i = data.find(b"\x00\x00\x01", i + 3)
    units, begin = [], 0
    for n, start in enumerate(starts):
        if data[start + 3:start + 4] == b"\xb6":
            end = starts[n + 1] if n + 1 < len(starts) else len(data)
            units.append(data[begin:end])
            begin = end
    return units


class LiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        sections = []
        for label, (address, cam_id, cam_type, video, audio) in CAMERAS.items():
            extra = ""
            if label == "faulty":
                extra += FAULTS
            if label == "locked":
                extra += f"password = {PASSWORD}\n"
            if label == "rtsp":
                extra += f"rtsp = {RTSP_PORT}\nrtspsize = {RTSP_SIZE[0]}x{RTSP_SIZE[1]}\n"
            sections.append(f"""
[camera]
label = {label}
address = {address}
id = {cam_id}
cameratype = {cam_type}
video = {video}
audio = {audio}
dumpvideo = {cls.path(label + '.sent')}
talkfile = {cls.path(label + '.talk')}
{extra}""")
        cls.camsim = h.Camsim("".join(sections), "-v", "--duration", "900", ready_timeout_s=40)

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()
        cls.dir.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir.name, name)

    def run_ctl(self, *args, stdin=None, timeout_s=90):
        code, out, err = h.Velmoractl(*args, stdin=stdin).finish(timeout_s=timeout_s)
        return code, out, err

    def test_talk_tone_reaches_the_camera_in_its_codec(self):
        cases = [("aac", ["-f", "aac"], 16000), ("ulaw", ["-f", "mulaw", "-ar", "8000", "-ac", "1"], 8000)]
        for label, input_options, rate in cases:
            with self.subTest(camera=label):
                address = CAMERAS[label][0]
                code, out, err = self.run_ctl("talk", address, "--tone", "1000", "--seconds", "3")
                self.assertEqual(code, 0, err)
                talk = self.path(label + ".talk")
                self.assertGreater(os.path.getsize(talk), 0)
                pcm = pcm_of(talk, *input_options, rate=rate)
                self.assertGreater(len(pcm), rate)  # more than half a second of sound
                self.assertAlmostEqual(tone_frequency(pcm, rate), 1000, delta=20)

    def test_listen_writes_the_cameras_tone(self):
        for label in ("aac", "ulaw", "gsm"):
            with self.subTest(camera=label), PulseServer() as pulse:
                wav = self.path(label + ".heard.wav")
                recording = pulse.record_output()
                listen = h.Velmoractl("listen", CAMERAS[label][0], "--seconds", "4", "--wav", wav)
                code, out, err = listen.finish(timeout_s=90)
                played = recording.stop()  # what the sound server's output played meanwhile
                self.assertEqual(code, 0, err)
                self.assertNotIn("no sound output", err)
                self.assertAlmostEqual(tone_frequency(played, 16000), 1000, delta=20)
                rate = 16000 if label == "aac" else 8000
                pcm = pcm_of(wav, rate=rate)
                self.assertGreater(len(pcm), rate * 2)  # at least a second
                self.assertAlmostEqual(tone_frequency(pcm, rate), 1000, delta=20)

    def test_listen_without_a_sound_server_still_writes_the_file(self):
        wav = self.path("alone.wav")
        env = dict(os.environ)
        os.environ["PULSE_SERVER"] = "unix:" + self.path("no-such-server")
        try:
            code, out, err = self.run_ctl("listen", CAMERAS["ulaw"][0], "--seconds", "2", "--wav", wav)
        finally:
            os.environ.clear()
            os.environ.update(env)
        self.assertEqual(code, 0, err)
        self.assertEqual(err.count("no sound output"), 1, err)
        self.assertAlmostEqual(tone_frequency(pcm_of(wav, rate=8000), 8000), 1000, delta=20)

    def test_watch_writes_the_stream_camsim_sent(self):
        # The last case receives without packet capture, as a user without capture rights does.
        cases = [("watch264", "h264", ()), ("watchm4v", "m4v", ()), ("watchnocap", "h264", ("--no-capture",))]
        for label, fmt, options in cases:
            with self.subTest(camera=label, options=options):
                video, audio = self.path(label + ".watched"), self.path(label + ".watched.wav")
                code, out, err = self.run_ctl(*options, "watch", CAMERAS[label][0], "--seconds", "3", "--video",
                                              video, "--audio", audio, "--json")
                self.assertEqual(code, 0, err)
                report = json.loads(out)
                with open(video, "rb") as f:
                    written = f.read()
                with open(self.path(label + ".sent"), "rb") as f:
                    sent = f.read()
                self.assertGreater(len(written), 0)
                # The stream goes on a little after the client stops reading: what was written is
                # what was sent up to then.
                self.assertTrue(sent.startswith(written), "the written stream is a prefix of the sent one")
                ours, theirs = picture_md5s(video, fmt), picture_md5s(self.path(label + ".sent"), fmt)
                self.assertGreater(len(ours), 50)
                self.assertEqual(ours, theirs[:len(ours)])
                stream = report["streams"][0]
                self.assertEqual(stream["role"], "live")
                self.assertEqual(stream["framesLostTotal"], 0)
                self.assertEqual(stream["sequenceGaps"], 0)
                self.assertEqual(stream["decodeErrors"], 0)
                self.assertEqual(report["pictures"], len(ours))
                rate = 8000 if fmt == "m4v" else 16000
                self.assertAlmostEqual(tone_frequency(pcm_of(audio, rate=rate), rate), 1000, delta=20)

    def test_watch_under_faults_delivers_only_whole_frames(self):
        video = self.path("faulty.watched")
        code, out, err = self.run_ctl("watch", CAMERAS["faulty"][0], "--seconds", "4", "--video", video, "--json")
        self.assertEqual(code, 0, err)
        stream = json.loads(out)["streams"][0]
        with open(video, "rb") as f:
            written = mpeg4_units(f.read())
        with open(self.path("faulty.sent"), "rb") as f:
            sent = set(mpeg4_units(f.read()))
        self.assertGreater(len(written), 20)
        self.assertEqual([n for n, unit in enumerate(written) if unit not in sent], [],
                         "frames written that camsim never sent")
        self.assertGreater(stream["framesLostTotal"] + stream["sequenceGaps"], 0, stream)

    def test_media_port_in_use_ends_with_the_reason(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as busy:
            busy.bind(("0.0.0.0", 8103))
            code, out, err = self.run_ctl("watch", CAMERAS["watch264"][0], "--seconds", "1")
        self.assertEqual(code, 1, err)
        self.assertIn("8103", err)

    @unittest.skipUnless(os.path.exists(RTSP_SCRIPT), "no RTSP server script")
    def test_snapshot_of_the_rtsp_picture(self):
        png = self.path("snap.png")
        code, out, err = self.run_ctl("snapshot", CAMERAS["rtsp"][0], png, "--wait", "30")
        self.assertEqual(code, 0, err)
        size = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0",
                               png], capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(size, f"{RTSP_SIZE[0]},{RTSP_SIZE[1]}")
        gray = ffmpeg("-i", png, "-f", "rawvideo", "-pix_fmt", "gray", "-")
        mean = sum(gray) / len(gray)
        spread = (sum((g - mean) ** 2 for g in gray) / len(gray)) ** 0.5
        self.assertGreater(spread, 10, "the picture is not blank")
        # camsim's video report names the main channel: the sub stream asked for is not there, and
        # the command says so.
        code, out, err = self.run_ctl("snapshot", CAMERAS["rtsp"][0], self.path("sub.png"), "--stream", "sub",
                                      "--wait", "30")
        self.assertEqual(code, 0, err)
        self.assertIn("/main.", out)
        self.assertIn("the camera's video report names its main channel", err)

    def test_password_gate(self):
        address = CAMERAS["locked"][0]
        cases = [
            ("wrong password", ["--password-stdin"], "not the password\n", "Password is not correct!"),
            ("no password given", [], None, "--password-stdin"),
        ]
        for name, options, stdin, text in cases:
            with self.subTest(name):
                code, out, err = self.run_ctl("listen", address, "--seconds", "1", *options, stdin=stdin)
                self.assertEqual(code, 6, err)
                self.assertIn(text, err)
                self.assertNotIn(PASSWORD, out + err)
        self.assertNotIn("locked: <- start video", self.camsim.stderr_text())
        code, out, err = self.run_ctl("watch", address, "--seconds", "2", "--password-stdin", "--json",
                                      stdin=PASSWORD + "\n")
        self.assertEqual(code, 0, err)
        self.assertGreater(json.loads(out)["pictures"], 0)
        self.assertIn("locked: <- start video", self.camsim.stderr_text())


if __name__ == "__main__":
    unittest.main()
