"""A password-protected recorder's channels through velmoractl, against camsim checking every media
proof as a recorder does: watch, listen, snapshot and playback of a channel carry the proof of the
recorder's password (camsim refuses any other), the channel's RTSP stream is reached through the
recorder's address and its port answer (given late and with flag 1), talk to a channel reaches the
recorder under that channel's id, a playback or download is served only after an accepted start request, a wrong
password sends nothing, and the recorder itself is refused with the ids of its channels."""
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

ADDRESS, RECORDER_ID = "127.0.0.30", "4E565231"
CHANNELS = ("4E565232", "4E565233")  # the recorder's id with the last byte + 1, + 2
PASSWORD = "r3corder"
RTSP_PORT, RTSP_SIZE = 8554, (320, 240)
RTSP_SCRIPT = os.path.join(os.environ["VELMORA_SOURCE"], "tests", "media", "rtsp_server.py")

h.require_private_namespace([ADDRESS])


CHALLENGE = bytes.fromhex("0102030405060708")
PROOF_ADDENDS = (0x1F2E3D4C, 0x5B6A7988)  # the client's defaults
ENCRYPTED_PORT = 8113
DISCARD_PORT = 9  # where the started stream goes: nobody listens


def media_proof(challenge, password):
    """The proof of a media request, computed here from the description of the protocol: each
    little-endian half of the challenge plus its addend, DES under each 8-byte half of the password."""
    block = b"".join(struct.pack("<I", (struct.unpack("<I", challenge[i:i + 4])[0] + addend) & 0xFFFFFFFF)
                     for i, addend in zip((0, 4), PROOF_ADDENDS))
    key = (password.encode() + bytes(16))[:16]
    return h.des_ecb(key[:8], block) + h.des_ecb(key[8:], block)


def send(sock, code, camera_id, body):
    datagram = bytes([0x90, code, 0, 0]) + struct.pack(">HH", 16 + len(body), 0)
    datagram += socket.inet_aton(sock.getsockname()[0]) + bytes.fromhex(camera_id) + body
    sock.sendto(h.packet_cipher(datagram), (ADDRESS, ENCRYPTED_PORT))


def ask(sock, code, camera_id, body):
    """Sends an encrypted-channel request and returns the body of its answer."""
    send(sock, code, camera_id, body)
    received = h.receive_all(sock, first_timeout_s=3.0, quiet_s=0.3)
    assert len(received) == 1, received
    data = h.packet_cipher(received[0][0], decrypt=True)
    assert data[1] == code | 0x80 and data[8:12] == bytes.fromhex(camera_id), data.hex()
    return data[16:]


def ffmpeg(*args):
    return subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", *args], capture_output=True,
                          check=True).stdout


class RecorderChannelsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.talk = os.path.join(cls.dir.name, "talk.aac")
        cls.camsim = h.Camsim(f"""
[camera]
label = nvr
address = {ADDRESS}
id = {RECORDER_ID}
name = Recorder
channel = encrypted
sequence = 0102030405060708
password = {PASSWORD}
cameratype = 5
video = h264_320x240.h264
audio = tone.aac
talkfile = {cls.talk}
sd = yes
recording = 20261215 08:00:00-08:10:00
rtsp = {RTSP_PORT}
rtspsize = {RTSP_SIZE[0]}x{RTSP_SIZE[1]}
portflag = 1
portsilence = 2500
children = 2

[child]
name = Front door

[child]
name = Yard
""", "-v", "--stats", "--duration", "900", ready_timeout_s=40)

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()
        cls.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def run_ctl(self, *args, password=PASSWORD, timeout_s=90):
        options = ["--password-stdin"] if password is not None else []
        stdin = password + "\n" if password is not None else None
        return h.Velmoractl(*args, *options, stdin=stdin).finish(timeout_s=timeout_s)

    def requests_since(self, mark):
        return self.camsim.stderr_text()[mark:]

    def test_watch_of_a_channel_carries_the_recorders_proof(self):
        mark = len(self.camsim.stderr_text())
        code, out, err = self.run_ctl("watch", CHANNELS[1], "--seconds", "3", "--json")
        self.assertEqual(code, 0, err)
        report = json.loads(out)
        self.assertEqual(report["camera"], CHANNELS[1])
        self.assertGreater(report["pictures"], 30)
        self.assertEqual(report["streams"][0]["framesLostTotal"], 0)
        log = self.requests_since(mark)
        self.assertIn("start video kind 0", log)
        self.assertNotIn("refused: wrong proof", log)

    def test_listen_to_a_channel(self):
        wav = self.path("channel.wav")
        with PulseServer():
            code, out, err = self.run_ctl("listen", CHANNELS[0], "--seconds", "3", "--wav", wav)
        self.assertEqual(code, 0, err)
        pcm = ffmpeg("-i", wav, "-f", "s16le", "-ac", "1", "-ar", "16000", "-")
        self.assertGreater(len(pcm), 16000 * 2)  # more than a second of the channel's sound

    def test_talk_to_a_channel_reaches_the_recorder_under_the_channels_id(self):
        mark = len(self.camsim.stderr_text())
        code, out, err = self.run_ctl("talk", CHANNELS[1], "--tone", "1000", "--seconds", "3")
        self.assertEqual(code, 0, err)
        log = self.requests_since(mark)
        self.assertIn("nvr/ch2: talk packet", log)
        self.assertNotIn("nvr/ch1: talk packet", log)
        self.assertNotIn("ignored", log)
        pcm = ffmpeg("-f", "aac", "-i", self.talk, "-f", "s16le", "-ac", "1", "-ar", "16000", "-")
        self.assertGreater(len(pcm), 16000 * 2)  # more than a second of the tone

    @unittest.skipUnless(os.path.exists(RTSP_SCRIPT), "no RTSP server script")
    def test_snapshot_of_a_channel_plays_the_recorders_rtsp_once_its_port_is_known(self):
        png = self.path("channel.png")
        code, out, err = self.run_ctl("snapshot", CHANNELS[0], png, "--wait", "30")
        self.assertEqual(code, 0, err)
        url = f"rtsp://{ADDRESS}:{RTSP_PORT}/main.h264"
        self.assertIn(url, out)
        self.assertNotIn(f"{ADDRESS}:0/", err + out, "the player never tried an unknown port")
        self.assertEqual(err.count("velmoractl: playing"), 1, err)
        size = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0",
                               png], capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(size, f"{RTSP_SIZE[0]},{RTSP_SIZE[1]}")

    def test_playback_of_a_channel(self):
        """camsim plays back a channel only after a start request with the recorder's proof."""
        video = self.path("channel-playback.h264")
        mark = len(self.camsim.stderr_text())
        code, out, err = self.run_ctl("playback", CHANNELS[0], "--from", "2026-12-15 08:01:00", "--seconds", "5",
                                      "--video", video, "--json", timeout_s=120)
        self.assertEqual(code, 0, err)
        result = json.loads(out)
        self.assertGreater(result["pictures"], 30)
        self.assertEqual(result["streams"][0]["role"], "playback")
        self.assertNotIn("refused", self.requests_since(mark))
        self.assertTrue(result["positions"][0]["text"].startswith("2026-12-15 08:01:0"), result["positions"][:2])
        decoded = ffmpeg("-f", "h264", "-i", video, "-f", "framemd5", "-").decode()
        self.assertEqual(len([line for line in decoded.splitlines() if line and not line.startswith("#")]),
                         result["video"]["frames"])

    def test_download_of_a_channel(self):
        """camsim serves a channel's download only after a start request with the recorder's proof."""
        folder = self.path("downloads")
        mark = len(self.camsim.stderr_text())
        code, out, err = self.run_ctl("download", CHANNELS[1], "--from", "2026-12-15 08:02:00", "--to",
                                      "2026-12-15 08:02:10", "--dir", folder, "--json", timeout_s=120)
        self.assertEqual(code, 0, err)
        [task] = json.loads(out)["downloads"]
        self.assertEqual(task["status"], "done", task)
        self.assertNotIn("refused", self.requests_since(mark))
        files = sorted(name for name in os.listdir(task["folder"]) if name.endswith(".avi"))
        self.assertTrue(files, os.listdir(task["folder"]))
        frames = sum(int(subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                         "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0",
                                         os.path.join(task["folder"], name)],
                                        capture_output=True, text=True, check=True).stdout)
                     for name in files)
        self.assertGreater(frames, 100)

    def test_a_wrong_password_sends_nothing(self):
        for command in (["watch", CHANNELS[0], "--seconds", "1"], ["listen", CHANNELS[1], "--seconds", "1"]):
            with self.subTest(command=command[0]):
                mark = len(self.camsim.stderr_text())
                code, out, err = self.run_ctl(*command, password="not the password")
                self.assertEqual(code, 6, err)
                self.assertIn("Password is not correct!", err)
                log = self.requests_since(mark)
                self.assertNotIn("start video", log)
                self.assertNotIn("audio channel switch", log)

    def test_the_recorder_itself_is_refused_with_its_channels(self):
        for command in (["watch", RECORDER_ID, "--seconds", "1"], ["snapshot", ADDRESS, self.path("nvr.png")]):
            with self.subTest(command=command[0]):
                code, out, err = self.run_ctl(*command, password=None, timeout_s=30)
                self.assertEqual(code, 6, err)
                self.assertIn("is a recorder: name one of its channels: " + ", ".join(CHANNELS), err)

    def test_camsim_refuses_a_proof_of_another_password(self):
        """The check the tests above rely on: a channel's start video with the proof of another
        password is answered with status 3 and starts nothing; the recorder's password is taken."""
        sock = h.client_socket()
        try:
            for password, status in (("wrong", 3), (PASSWORD, 0)):
                with self.subTest(password=password):
                    body = media_proof(CHALLENGE, password) + socket.inet_aton("127.0.0.1")
                    body += struct.pack(">HBB", DISCARD_PORT, 0, 0)
                    answer = ask(sock, 0x41, CHANNELS[0], body)
                    self.assertEqual(answer[:4], bytes.fromhex(CHANNELS[0]))
                    self.assertEqual(struct.unpack(">I", answer[4:8])[0], status)
            send(sock, 0x42, CHANNELS[0], media_proof(CHALLENGE, PASSWORD))  # the stream stops
        finally:
            sock.close()


if __name__ == "__main__":
    unittest.main()
