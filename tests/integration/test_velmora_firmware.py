"""The firmware update of the desktop program driven from outside through the accessibility bus, as
a user with a screen reader or a UI automation tool does it: the Update Firmware tab opens the
dialog, Browse's file dialog takes the image's path, the three camsim cameras are moved to the
update list and Update sends them the image. Exit stays disabled while they answer; each row ends
with its camera's outcome (one written, one failing to erase, one refusing), and the camera that
wrote the image holds it byte for byte as camsim received it."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from desktop_test import DesktopTestCase  # noqa: E402

# name: address, scenario keys, the row the update ends with
CAMERAS = {
    # Its write reports come 2 s apart: the update runs long enough to be seen running.
    "Alpha": ("127.0.0.20", "firmwarestep = 2000", "Alpha (Write finished, reboot.)"),
    "Bravo": ("127.0.0.21", "firmwarefail = stage2", "Bravo (Erasing failed, reboot.)"),
    "Charlie": ("127.0.0.22", "firmwarefail = refuse", "Charlie (Camera doesn't response)"),
}

h.require_private_namespace([address for address, _, _ in CAMERAS.values()])


class VelmoraFirmwareTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        sections = []
        for n, (name, (address, keys, _)) in enumerate(CAMERAS.items()):
            sections.append(f"[camera]\nlabel = {name.lower()}\naddress = {address}\nid = 4657{n:04X}\n"
                            f"name = {name}\nserial = FW-{name.upper()}\nfirmware = V1.{n}\n"
                            f"firmwarefile = {self.path(name + '.img')}\n{keys}\n")
        self.camsim = h.Camsim("".join(sections), "-v", "--duration", "600", ready_timeout_s=40)
        # Forty whole blocks and a part, with its version at bytes 16-23.
        image = bytearray(os.urandom(40 * 1024 + 77))
        image[16:24] = b"V9.9.2\0\0"
        self.image = self.path("update.img")
        with open(self.image, "wb") as f:
            f.write(image)
        self.image_bytes = bytes(image)

    def tearDown(self):
        self.camsim.stop()
        super().tearDown()

    def find(self, role, name, timeout_s=30, *options):
        return self.found(role, name, *options, timeout_s=timeout_s)

    def press(self, role, name, timeout_s=30, *options):
        self.assertTrue(self.find(role, name, timeout_s, *options, "--press")["pressed"], name)

    def test_three_cameras_end_with_their_outcomes_while_exit_waits(self):
        velmora = self.start_velmora()
        try:
            # Every camera is listed in the main window before the dialog lists them.
            for name in CAMERAS:
                self.find("table cell", name, 60)
            self.open_dialog_with_versions()
            self.press("push button", "Browse")
            self.find("text", "File name:", 30, "--set-text", self.image)
            self.press("push button", "Open")
            self.find("label", "The version is:V9.9.2")
            for name in CAMERAS:
                self.press("table cell", self.version_row(name))
            self.press("push button", "Update")
            exit_button = self.find("push button", "Exit")
            self.assertNotIn("enabled", exit_button["states"], "Exit waits while the cameras update")
            for name, (_, _, row) in CAMERAS.items():
                self.find("table cell", row, 120)
            deadline = time.monotonic() + 10
            while "enabled" not in self.find("push button", "Exit")["states"] and time.monotonic() < deadline:
                time.sleep(0.2)
            self.assertIn("enabled", self.find("push button", "Exit")["states"])
            self.assertEqual(self.received("Alpha"), self.image_bytes)
            self.assertEqual(self.received("Bravo"), self.image_bytes)
            self.assertIsNone(self.received("Charlie"))
        finally:
            err = self.stop_velmora(velmora)
        self.assertIsNone(h.sanitizer_report(err))

    @staticmethod
    def version_row(name):
        return f"{name} (V1.{list(CAMERAS).index(name)})"

    def open_dialog_with_versions(self):
        """Opens the dialog once it lists every camera with the version the camera reported; a
        dialog opened before the versions came in is closed and opened again."""
        deadline = time.monotonic() + 60
        while True:
            self.press("page tab", "Update Firmware")
            self.find("push button", "Browse")
            if all(self.client("table cell", self.version_row(name), 3)["found"] for name in CAMERAS):
                return
            self.assertLess(time.monotonic(), deadline, "the cameras' versions are listed")
            self.press("push button", "Exit")

    def received(self, name):
        path = self.path(name + ".img")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()


if __name__ == "__main__":
    unittest.main()
