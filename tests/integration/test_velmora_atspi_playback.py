"""The desktop program's playback pane driven from outside through AT-SPI, as a screen reader or a UI
automation tool drives it, against camsim: pressing the camera's item in the playback list makes the
camera answer the date query and start the record stream at the card's beginning (camsim's log
says so) and the played pictures are painted; the date list holds camsim's dates; the hour strip's
cells are named and described by their recordings, and pressing the marked hour that is not selected
asks for that hour's minutes and plays from its first second."""
import calendar
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from desktop_test import DesktopTestCase  # noqa: E402

ADDRESS = "127.0.0.22"
CAMERA = f"""[camera]
label = yard
address = {ADDRESS}
id = 59415244
name = Yard
serial = VMA11Y-0022
sd = yes
video = h264_320x240.h264
recording = 20261215 08:00:00-08:10:00
recording = 20261215 14:00:00-14:05:00 alarm
recording = 20261216 00:00:00-00:00:30
"""

h.require_private_namespace([ADDRESS])


def record_time(y, mo, d, hh=0, mi=0, s=0):
    return calendar.timegm((y, mo, d, hh, mi, s))


class VelmoraPlaybackAtspiTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.camsim = h.Camsim(CAMERA, "-v")
        self.log_path = self.path("velmora.err")
        self.log = open(self.log_path, "wb")  # a file: the log is long and nobody reads a pipe meanwhile
        self.velmora = self.start_velmora(log_level=3, stderr=self.log)

    def tearDown(self):
        self.stop_velmora(self.velmora)
        self.log.close()
        self.camsim.stop()
        super().tearDown()

    def client(self, role, name, *options, timeout_s=40):
        return self.found(role, name, *options, timeout_s=timeout_s)

    def wait_for(self, read, pattern, timeout_s=30):
        """Waits until the text read() returns matches the pattern."""
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if re.search(pattern, read(), re.MULTILINE):
                return
            time.sleep(0.2)
        self.fail(f"no {pattern!r} in:\n{read()[-3000:]}")

    def camsim_log(self):
        return self.camsim.stderr_text()

    def velmora_log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def test_playback_list_date_list_and_hour_strip_drive_the_camera(self):
        self.client("page tab", "Playback", "--press")
        row = self.client("table cell", "Yard", "--press")
        self.assertEqual(row["ancestors"][0], "tree:Camera list", row)
        # The camera is asked for its dates and plays from the card's beginning at normal speed; the
        # played pictures reach the video window.
        self.wait_for(self.camsim_log, r"yard: record dates: 2$")
        self.wait_for(self.camsim_log, r"yard: playback from 1 at speed 1 ")
        self.wait_for(self.velmora_log, r"CVideoWindow::paintEvent: first picture 320x240 painted")
        # The first date's hours, then its first marked hour's minutes, are asked for at once.
        self.wait_for(self.camsim_log, r"yard: record hours of 20261215$")
        self.wait_for(self.camsim_log, r"yard: record minutes of 20261215 hour 8$")

        # Qt on Linux names a combo box by its current item (its label by a relation).
        dates = self.client("combo box", "2026/12/15", "--descendants")
        self.assertEqual([d for d in dates["descendants"] if d.endswith(("2026/12/15", "2026/12/16"))],
                         ["list item:2026/12/15", "list item:2026/12/16"], dates)
        speed = self.client("combo box", "Normal speed", "--descendants")
        self.assertIn("list item:Playback by frame", speed["descendants"])

        hours = self.client("list", "Hour", "--descendants")
        self.assertEqual(len([d for d in hours["descendants"] if d.startswith("list item:")]), 24, hours)
        expected = {"8": ("Recordings", True), "14": ("Event recordings", False), "13": ("No recordings", False)}
        for name, (description, selected) in expected.items():
            cell = self.client("list item", name, "--within", "list:Hour")
            self.assertEqual(cell["description"], description, cell)
            self.assertEqual("selected" in cell["states"], selected, cell)
            self.assertIn("Press", cell["actions"])

        hour14 = self.client("list item", "14", "--within", "list:Hour", "--press")
        self.assertTrue(hour14["pressed"], hour14)
        self.wait_for(self.camsim_log, r"yard: record minutes of 20261215 hour 14$")
        self.wait_for(self.camsim_log, rf"yard: playback from {record_time(2026, 12, 15, 14)} at speed 1 ")
        selected = self.client("list item", "14", "--within", "list:Hour")
        self.assertIn("selected", selected["states"], selected)
        self.assertIsNone(h.sanitizer_report(self.velmora_log()))


if __name__ == "__main__":
    unittest.main()
