"""The desktop program driven from outside through the desktop's accessibility bus, as a screen
reader or a UI automation tool drives it: under an X server, a session bus and the AT-SPI bus of
the test's own namespace, the camera list offers the camsim camera as a tree item named for the
camera, with the list as its parent; pressing the item starts the camera's live view (camsim is
asked for its live stream), and the title row's buttons are named."""
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from xvfb import Xvfb  # noqa: E402

CAMERA = "[camera]\nlabel = garden\naddress = 127.0.0.21\nid = 47415244\nname = Garden\nserial = VMA11Y-0021\n" \
         "video = h264_320x240.h264\n"
CLIENT = os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support", "atspi_client.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

h.require_private_namespace(["127.0.0.21"])


def atspi_python():
    """The python3 that has the distribution's pyatspi (a python of one's own may not)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([candidate, "-c", "import pyatspi"], capture_output=True).returncode == 0:
            return candidate
    raise AssertionError("no python3 with pyatspi: run scripts/install-deps.sh")


class SessionBus:
    """A session D-Bus of this namespace (its abstract socket is the namespace's own) with the
    accessibility bus launched on it, as a desktop session starts them."""

    def __init__(self, display):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            self.daemon.kill()
            raise AssertionError("dbus-daemon gave no address")
        self.env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:  # until the launcher answers for the accessibility bus
            answer = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                     "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True)
            if answer.returncode == 0 and "unix:" in answer.stdout:
                return
            time.sleep(0.2)
        self.stop()
        raise AssertionError("the accessibility bus did not start")

    def stop(self):
        for process in (self.launcher, self.daemon):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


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
        result = subprocess.run([atspi_python(), CLIENT, "velmora", role, name, str(timeout_s), *options],
                                env=self.bus.env, capture_output=True, text=True, timeout=timeout_s + 60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_camera_row_found_by_name_and_pressed_starts_live_view(self):
        camsim = h.Camsim(CAMERA, "-v")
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
            row = self.client("tree item", "Garden", 40, "--press")
            self.assertTrue(row["found"], row)
            self.assertEqual(row["ancestors"][0].split(":")[0], "tree", row)
            self.assertIn("focusable", row["states"])
            self.assertIn("Press", row["actions"])
            self.assertTrue(row["pressed"], row)
            for name in ("Close", "Minimize", "Language"):
                self.assertIn(name, row["buttons"])
            self.assertNotIn("", row["buttons"])
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and "garden: start video kind 0" not in camsim.stderr_text():
                time.sleep(0.2)
            self.assertIn("garden: start video kind 0", camsim.stderr_text())
        finally:
            velmora.terminate()
            try:
                _, err = velmora.communicate(timeout=15)
            except subprocess.TimeoutExpired:
                velmora.kill()
                _, err = velmora.communicate()
            camsim.stop()
        self.assertIsNone(h.sanitizer_report(err.decode(errors="replace")))


if __name__ == "__main__":
    unittest.main()
