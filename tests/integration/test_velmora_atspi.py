"""The desktop program driven from outside through the desktop's accessibility bus, as a screen
reader or a UI automation tool drives it: under an X server, a session bus and the AT-SPI bus of
the test's own namespace, the camera list offers the camsim camera as an item of the list's tree
named for the camera; pressing the item starts the camera's live view (camsim's RTSP
server is asked for the live stream and sends it), and the title row's buttons are named."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from atspi_session import SessionBus, client  # noqa: E402
from xvfb import Xvfb  # noqa: E402

CAMERA = "[camera]\nlabel = garden\naddress = 127.0.0.21\nid = 47415244\nname = Garden\nserial = VMA11Y-0021\n" \
         "video = h264_320x240.h264\nrtsp = 8554\nrtspsize = 320x240\nrtspaudio = none\n"

h.require_private_namespace(["127.0.0.21"])


class VelmoraAtspiTest(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb()
        self.bus = SessionBus(self.x.display)
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.bus.stop()
        self.x.stop()
        self.dir.cleanup()

    def client(self, role, name, timeout_s, *options):
        return client(self.bus, "velmora", role, name, timeout_s, *options)

    def test_camera_row_found_by_name_and_pressed_starts_live_view(self):
        sent = os.path.join(self.dir.name, "rtsp-sent.log")  # camsim's RTSP server logs what it sends
        os.environ["VELMORA_RTSP_SEND_LOG"] = sent
        camsim = h.Camsim(CAMERA)
        config, run = os.path.join(self.dir.name, "config"), os.path.join(self.dir.name, "run")
        os.makedirs(config)
        with open(os.path.join(config, "Velmora.ini"), "w") as f:
            f.write("[LANGUAGE]\nID=9\n")  # the English names
        os.makedirs(run, 0o700)
        env = dict(self.bus.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=run, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   VELMORA_LOG_STDERR="1")
        velmora = subprocess.Popen([os.path.join(os.environ["VELMORA_BUILD"], "velmora"), "--interface", "127.0.0.1",
                                    "--config-dir", config, "--log-level", "1"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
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
            velmora.terminate()
            try:
                _, err = velmora.communicate(timeout=15)
            except subprocess.TimeoutExpired:
                velmora.kill()
                _, err = velmora.communicate()
            camsim.stop()
            del os.environ["VELMORA_RTSP_SEND_LOG"]
        self.assertIsNone(h.sanitizer_report(err.decode(errors="replace")))


if __name__ == "__main__":
    unittest.main()
