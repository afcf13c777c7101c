"""The desktop program driven from outside through the desktop's accessibility bus, as a screen
reader or a UI automation tool drives it: under an X server, a session bus and the AT-SPI bus of
the test's own namespace, the camera list offers the camsim camera as an item of the list's tree
named for the camera; pressing the item starts the camera's live view (camsim's RTSP
server is asked for the live stream and sends it), and the title row's buttons are named."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from desktop_test import DesktopTestCase  # noqa: E402

CAMERA = "[camera]\nlabel = garden\naddress = 127.0.0.21\nid = 47415244\nname = Garden\nserial = VMA11Y-0021\n" \
         "video = h264_320x240.h264\nrtsp = 8554\nrtspsize = 320x240\nrtspaudio = none\n"

h.require_private_namespace(["127.0.0.21"])


class VelmoraAtspiTest(DesktopTestCase):
    def test_camera_row_found_by_name_and_pressed_starts_live_view(self):
        sent = os.path.join(self.dir.name, "rtsp-sent.log")  # camsim's RTSP server logs what it sends
        os.environ["VELMORA_RTSP_SEND_LOG"] = sent
        camsim = h.Camsim(CAMERA)
        velmora = self.start_velmora()
        try:
            # Qt gives a tree's items the AT-SPI role of a table cell.
            row = self.client("table cell", "Garden", 40, "--press")
            self.assertTrue(row["found"], row)
            self.assertEqual(row["ancestors"][0], "tree:Camera list", row)
            self.assertIn("focusable", row["states"])
            self.assertIn("Press", row["actions"])
            self.assertTrue(row["pressed"], row)
            for name in ("Close", "Minimize", "Language"):
                self.assertIn(name, row["buttons"])
            self.assertNotIn("", row["buttons"])
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and not (os.path.exists(sent) and os.path.getsize(sent) > 0):
                time.sleep(0.2)
            self.assertTrue(os.path.exists(sent) and os.path.getsize(sent) > 0, "camsim sends the live stream")
        finally:
            err = self.stop_velmora(velmora)
            camsim.stop()
            del os.environ["VELMORA_RTSP_SEND_LOG"]
        self.assertIsNone(h.sanitizer_report(err))


if __name__ == "__main__":
    unittest.main()
