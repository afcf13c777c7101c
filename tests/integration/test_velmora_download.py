"""The desktop program's download-record dialog driven from outside through the accessibility bus,
against camsim's SD card: the Download tab opens the dialog, the camera's row shows its recording
range in the range edits; a range starting before the recordings is refused with its text and
camsim is asked for nothing; the whole range downloads into AVI files of the record folder that
hold exactly the pictures camsim sent (ffprobe reads them), and the row reaches 100%."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from test_download import FRAMES_PER_SECOND, SECONDS, checked_pictures, expected_pictures  # noqa: E402
from desktop_test import DesktopTestCase  # noqa: E402

h.require_private_namespace(["127.0.0.21"])

CAMERA = """[camera]
label = porch
address = 127.0.0.21
id = 50524348
name = Porch
serial = VMDL-0021
sd = yes
video = h264_640x360.h264
audio = tone.aac
recording = 20261215 08:00:00-08:00:20
dumpdownload = {dump}
"""
DIALOG = "dialog:Download"


class VelmoraDownloadDialogTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.rec = os.path.join(self.dir.name, "rec")
        self.dump = os.path.join(self.dir.name, "porch.dump")

    def in_dialog(self, role, name, *options, timeout_s=20):
        found = self.client(role, name, timeout_s, "--within", DIALOG, *options)
        self.assertTrue(found["found"], (role, name, found))
        return found

    def start_velmora(self):
        return super().start_velmora(f"[PATH]\nrecord={self.rec}/\n")  # the test's record folder

    def test_refused_range_then_a_download_equal_to_what_camsim_sent(self):
        camsim = h.Camsim(CAMERA.format(dump=self.dump), "-v")
        velmora = self.start_velmora()
        try:
            self.assertTrue(self.client("table cell", "Porch", 40)["found"], "the camera is listed")
            self.assertTrue(self.client("page tab", "Download", 10, "--press")["pressed"])
            self.assertTrue(self.in_dialog("table cell", "Porch", "--action", "SetFocus")["pressed"])
            # The range camsim reports shows and is proposed.
            for name, text in (("First recorded time", "2026-12-15 08:00:00"),
                               ("Last recorded time", "2026-12-15 08:00:20"),
                               ("Download from", "2026-12-15 08:00:00"), ("Download to", "2026-12-15 08:00:20")):
                self.wait_for(name, lambda: self.in_dialog("text", name)["text"] == text, 30)

            self.in_dialog("text", "Download from", "--set-text", "2026-12-15 07:59:59")
            self.in_dialog("push button", "Download", "--press")
            refusal = self.client("tool tip", "Time-to-start is earlier than the starting time of recorded file", 10)
            self.assertTrue(refusal["found"], refusal)
            self.assertIsNone(re.search(r"porch: download \d+\.\.\d+", camsim.stderr_text()))

            self.in_dialog("text", "Download from", "--set-text", "2026-12-15 08:00:00")
            self.in_dialog("push button", "Download", "--press")
            # The main window says the camera is done; then the row shows all of it.
            done = self.client("push button", "Ok", 120, "--within", "alert", "--press")
            self.assertTrue(done["found"] and done["pressed"], done)
            # The request the refusal did not send.
            self.assertIsNotNone(re.search(r"porch: download \d+\.\.\d+", camsim.stderr_text()))
            self.wait_for("the row reaches 100%",
                          lambda: "100%" in self.in_dialog("table cell", "Porch")["description"], 15)
        finally:
            err = self.stop_velmora(velmora)
            camsim.stop()
        self.assertIsNone(h.sanitizer_report(err))

        files = sorted(os.path.join(self.rec, "Porch", name) for name in os.listdir(os.path.join(self.rec, "Porch")))
        self.assertTrue(files)
        pictures = checked_pictures(self, files)
        expected = expected_pictures(self.dump)
        self.assertEqual(len(expected), SECONDS * FRAMES_PER_SECOND)
        self.assertEqual(len(pictures), len(expected))
        self.assertTrue(pictures == expected, "the files do not hold the pictures camsim sent, in order")


if __name__ == "__main__":
    unittest.main()
