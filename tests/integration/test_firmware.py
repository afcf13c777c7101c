"""velmoractl firmware against camsim: an image sent to three cameras in parallel arrives byte for
byte; every way a camera can fail (its answer to the write request, the refusal at block 0, silence,
a wrong acknowledgement, the transmission check, each write stage) ends with the program's status
text for it; a wrong password refuses before anything is sent."""
import json
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

PASSWORD = "flash me"
NO_PROGRESS_MS = 20000
# label: address, scenario keys, expected status text, succeeded
CAMERAS = {
    "ok1": ("127.0.0.20", "", "Write finished, reboot.", True),
    "ok2": ("127.0.0.21", "", "Write finished, reboot.", True),
    "ok3": ("127.0.0.22", "", "Write finished, reboot.", True),
    "notimage": ("127.0.0.30", "firmwarestatus = 1", "Not a valid image file", False),
    "nomemory": ("127.0.0.31", "firmwarestatus = 2", "Failed to allocate memory", False),
    "status3": ("127.0.0.32", "firmwarestatus = 3", "Write finished, reboot.", True),
    "refuse": ("127.0.0.33", "firmwarefail = refuse", "Camera doesn't response", False),
    "wrongack": ("127.0.0.34", "firmwarefail = wrongack", "Write finished, reboot.", True),
    "transmission": ("127.0.0.35", "firmwarefail = transmission", "Transmition error, reboot.", False),
    "stage0": ("127.0.0.36", "firmwarefail = stage0", "Initializing failed, reboot.", False),
    "stage1": ("127.0.0.37", "firmwarefail = stage1", "Checking image failed, reboot.", False),
    "stage2": ("127.0.0.38", "firmwarefail = stage2", "Erasing failed, reboot.", False),
    "stage3": ("127.0.0.39", "firmwarefail = stage3", "Writing failed, reboot.", False),
    "silent": ("127.0.0.40", "firmwarefail = silent", "Camera doesn't response", False),
    "locked": ("127.0.0.41", f"password = {PASSWORD}", "Write finished, reboot.", True),
}
FAILURES = [label for label in CAMERAS if not label.startswith("ok") and label != "locked"]

h.require_private_namespace([address for address, *_ in CAMERAS.values()])


class FirmwareTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        sections = []
        for n, (label, (address, keys, _, _)) in enumerate(CAMERAS.items()):
            sections.append(f"""
[camera]
label = {label}
address = {address}
id = 4657{n:04X}
serial = FW-{label.upper()}
firmware = V1.{n}
firmwarefile = {cls.path(label + '.img')}
{keys}
""")
        cls.camsim = h.Camsim("".join(sections), "-v", "--duration", "900", ready_timeout_s=40)
        # An image of 16 whole blocks plus a part, with its version at bytes 16-23.
        image = bytearray(os.urandom(16 * 1024 + 333))
        image[16:24] = b"V9.9.1\0\0"
        cls.image = cls.path("update.img")
        with open(cls.image, "wb") as f:
            f.write(image)
        cls.image_bytes = bytes(image)

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()
        cls.dir.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir.name, name)

    def update(self, *labels, stdin=None, timeout_s=120):
        args = ["firmware", "--image", self.image, *[CAMERAS[label][0] for label in labels], "--json"]
        if stdin is not None:
            args.append("--password-stdin")
        # The silent camera is given up after the shortest limit the settings allow, not 180 s.
        code, out, err = h.Velmoractl(*args, stdin=stdin, ini=f"[FIRMWARE]\nnoprogress = {NO_PROGRESS_MS}\n").finish(
            timeout_s=timeout_s)
        try:
            return code, json.loads(out), err
        except ValueError:
            return code, None, err + out

    def received(self, label):
        path = self.path(label + ".img")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def test_three_cameras_receive_the_image_byte_for_byte(self):
        code, result, err = self.update("ok1", "ok2", "ok3")
        self.assertEqual(code, 0, err)
        self.assertEqual(result["version"], "V9.9.1")
        self.assertEqual([c["status"] for c in result["cameras"]], ["Write finished, reboot."] * 3)
        for label in ("ok1", "ok2", "ok3"):
            with self.subTest(camera=label):
                self.assertEqual(self.received(label), self.image_bytes)

    def test_every_failure_ends_with_its_status_text(self):
        # One run updates all of them in parallel; the silent camera takes the no-progress limit.
        started = time.monotonic()
        code, result, err = self.update(*FAILURES, timeout_s=300)
        self.assertGreaterEqual(time.monotonic() - started, NO_PROGRESS_MS / 1000)
        self.assertEqual(code, 7, err)
        rows = {c["name"]: c for c in result["cameras"]}
        for label in FAILURES:
            with self.subTest(camera=label):
                _, _, status, succeeded = CAMERAS[label]
                row = rows[label]
                self.assertEqual(row["status"], status)
                self.assertEqual(row["succeeded"], succeeded)
                self.assertEqual(row["row"], f"{label} ({status})")
                if label in ("status3", "wrongack", "transmission", "stage0", "stage1", "stage2", "stage3"):
                    self.assertEqual(self.received(label), self.image_bytes)
                if label in ("notimage", "nomemory", "refuse", "silent"):
                    self.assertIsNone(self.received(label))

    def test_a_wrong_password_is_refused_before_anything_is_sent(self):
        before = self.camsim.stderr_text().count("locked: firmware write request")
        code, result, err = self.update("ok1", "locked", stdin="\nwrong password\n", timeout_s=60)
        self.assertEqual(code, 6, err)
        self.assertIn("Password is not correct!", err)
        self.assertEqual(self.camsim.stderr_text().count("locked: firmware write request"), before)
        self.assertEqual(self.camsim.stderr_text().count("ok1: firmware write request"),
                         self.camsim_requests_before_ok1)

        code, result, err = self.update("locked", stdin=PASSWORD + "\n")
        self.assertEqual(code, 0, err)
        self.assertEqual(self.received("locked"), self.image_bytes)

    def setUp(self):
        self.camsim_requests_before_ok1 = self.camsim.stderr_text().count("ok1: firmware write request")


if __name__ == "__main__":
    unittest.main()
