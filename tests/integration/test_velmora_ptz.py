"""The PTZ page of the desktop program driven from outside through the accessibility bus against
camsim: with the camera in live view, the speed boxes set to 7 and 3 and the "Up" button pressed,
camsim reads the move with both speeds and then the stop; start scan reaches it as the scan start.
A press through the accessibility bus is a click (press and release at once), so the order of the
two commands is what shows that the release sends the stop."""
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from desktop_test import DesktopTestCase  # noqa: E402

CAMERA = "[camera]\nlabel = yard\naddress = 127.0.0.22\nid = 50545A01\nname = Yard\nserial = VMPTZ-0022\n" \
         "video = h264_320x240.h264\nrtsp = 8554\nrtspsize = 320x240\nrtspaudio = none\n"
PTZ_LINE = re.compile(r"PTZ last action: ([a-z ]+) \(command 0x([0-9A-F]{8})\)")

h.require_private_namespace(["127.0.0.22"])


class VelmoraPtzTest(DesktopTestCase):
    def ptz_commands(self, camsim):
        return [(m.group(1), int(m.group(2), 16)) for m in PTZ_LINE.finditer(camsim.stderr_text())]

    def wait_for_commands(self, camsim, count):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and len(self.ptz_commands(camsim)) < count:
            time.sleep(0.2)
        return self.ptz_commands(camsim)

    def test_up_sends_the_move_with_both_speeds_then_the_stop(self):
        camsim = h.Camsim(CAMERA, "-v")
        velmora = self.start_velmora()
        try:
            row = self.client("table cell", "Yard", 40, "--press")
            self.assertTrue(row["found"] and row["pressed"], row)
            for name, value in (("Pan speed", "7"), ("Tilt speed", "3")):
                box = self.client("text", name, 30, "--set-text", value)
                self.assertTrue(box["found"] and box["set"], box)
            up = self.client("push button", "Up", 30, "--press")
            self.assertTrue(up["found"] and up["pressed"], up)
            self.assertEqual(self.wait_for_commands(camsim, 2), [("move", 0x40080703), ("stop", 0)])
            scan = self.client("push button", "Start scan", 30, "--press")
            self.assertTrue(scan["found"] and scan["pressed"], scan)
            self.assertEqual(self.wait_for_commands(camsim, 3)[2], ("scan start", 0xC0070062))
        finally:
            err = self.stop_velmora(velmora)
            camsim.stop()
        self.assertIsNone(h.sanitizer_report(err))


if __name__ == "__main__":
    unittest.main()
