"""Every velmoractl command that names a camera, run on a recorder, on one of its channels and on a
camera that does not answer: none of them aborts, each ends with one of its documented exit codes,
and the commands that have nothing to do on a recorder refuse it with the ids of its channels. A
download that lists a recorder beside a channel still downloads the channel."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

ADDRESS, RECORDER_ID = "127.0.0.31", "4E565241"
CHANNELS = ("4E565242", "4E565243")  # the recorder's id with the last byte + 1, + 2
OFFLINE = "127.0.0.32"  # no camera answers there
DOCUMENTED_EXIT_CODES = {0, 4, 5, 6, 7, 8}

h.require_private_namespace([ADDRESS, OFFLINE])


class CameraKindsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.camsim = h.Camsim(f"""
[camera]
label = nvr
address = {ADDRESS}
id = {RECORDER_ID}
name = Recorder
cameratype = 5
video = h264_320x240.h264
audio = tone.aac
sd = yes
recording = 20261215 08:00:00-08:02:00
children = 2

[child]
name = Front door

[child]
name = Yard
""", "--duration", "900", ready_timeout_s=40)
        cls.image = os.path.join(cls.dir.name, "image.bin")
        with open(cls.image, "wb") as f:
            f.write(b"not an image")

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()
        cls.dir.cleanup()

    def commands(self, camera):
        out = self.dir.name
        return [
            ["info", camera],
            ["get", camera, "name"],
            ["set", camera, "time-format", "1"],
            ["recordings", camera],
            ["recordings", camera, "--date", "20261215"],
            ["download", camera, "--all", "--dir", os.path.join(out, "dl")],
            ["download", camera, "--from", "2026-12-15 08:00:00", "--to", "2026-12-15 08:00:10", "--dir",
             os.path.join(out, "dl")],
            ["playback", camera, "--from", "2026-12-15 08:00:00", "--seconds", "1"],
            ["watch", camera, "--seconds", "1"],
            ["snapshot", camera, os.path.join(out, "snap.png")],
            ["talk", camera, "--tone", "1000", "--seconds", "1"],
            ["firmware", camera, "--image", self.image],
        ]

    def run_each(self, camera, check):
        for command in self.commands(camera):
            with self.subTest(command=command[0], args=command[2:]):
                code, out, err = h.Velmoractl(*command, "--wait", "4").finish(timeout_s=90)
                self.assertNotIn("terminate called", err)
                self.assertIn(code, DOCUMENTED_EXIT_CODES, f"{command}: {code}\n{err}")
                check(command, code, out, err)

    def test_a_recorder(self):
        refusing = {"download", "playback", "watch", "snapshot", "talk"}

        def check(command, code, out, err):
            if command[0] in refusing:
                self.assertEqual(code, 6, err)
                self.assertIn(f"{ADDRESS} is a recorder: name one of its channels: " + ", ".join(CHANNELS),
                              out + err)
        self.run_each(ADDRESS, check)

    def test_a_channel(self):
        self.run_each(CHANNELS[0], lambda command, code, out, err: None)

    def test_a_camera_that_does_not_answer(self):
        def check(command, code, out, err):
            self.assertEqual(code, 4, err)
            self.assertIn("camera not found: " + OFFLINE, err)
        self.run_each(OFFLINE, check)

    def test_a_recorder_beside_its_channel_is_refused_and_the_channel_downloaded(self):
        folder = os.path.join(self.dir.name, "both")
        code, out, err = h.Velmoractl("download", RECORDER_ID, CHANNELS[1], "--from", "2026-12-15 08:00:00",
                                      "--to", "2026-12-15 08:00:10", "--dir", folder).finish(timeout_s=90)
        self.assertEqual(code, 6, err)
        lines = out.splitlines()
        self.assertTrue(any(line.startswith("Recorder: refused") and "is a recorder" in line for line in lines),
                        out)
        self.assertTrue(any(line.startswith("Yard: done") for line in lines), out)
        files = [name for _, _, names in os.walk(folder) for name in names if name.endswith(".avi")]
        self.assertEqual(len(files), 1, files)


if __name__ == "__main__":
    unittest.main()
