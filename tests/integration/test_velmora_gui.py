"""The desktop program against camsim under a virtual X server started inside the namespace
(-nolisten tcp): --camera selects the camera for live view through the live list's double click on
its row (the list's and the device manager's log say so),
every window is grabbed in every language into build/screenshots for a person
to look at, and a second copy ends silently while the first runs."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

CAMERA = "[camera]\nlabel = porch\naddress = 127.0.0.20\nid = 504F5243\nname = Porch\nserial = VMGUI-0020\n" \
         "sd = yes\nvideo = h264_320x240.h264\naudio = tone.aac\n"
LANGUAGES = ("en", "zh-CN", "zh-TW")
WINDOWS = ("main-live", "main-playback", "language", "network-adapter", "about", "not-ready", "microphone",
           "snapshot", "password", "message", "firmware-update", "download-record", "camera-setting-ptz",
           "preset-manager", "patrol-schedule", "rtsp-quality", "config", "config-system", "config-password",
           "config-clock", "config-dome")

h.require_private_namespace(["127.0.0.20"])


def velmora_binary():
    return os.path.join(os.environ["VELMORA_BUILD"], "velmora")


class Xvfb:
    """A virtual X server of this namespace on a free display, reachable only through its socket."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
                                         "1280x800x24"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            self.display = ":" + f.readline().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class VelmoraRun:
    """velmora with a private config folder, runtime folder and log folder on the given display."""

    def __init__(self, display, *args, runtime_dir=None, log_level=3):
        self._dir = tempfile.TemporaryDirectory()
        self.config_dir = os.path.join(self._dir.name, "config")
        os.mkdir(self.config_dir)
        self.runtime_dir = runtime_dir or os.path.join(self._dir.name, "run")
        os.makedirs(self.runtime_dir, 0o700, exist_ok=True)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime_dir,
                   VELMORA_LOG_STDERR="1")
        self.process = subprocess.Popen([velmora_binary(), "--interface", "127.0.0.1", "--config-dir",
                                         self.config_dir, "--log-level", str(log_level), *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=env)

    def finish(self, timeout_s):
        try:
            out, err = self.process.communicate(timeout=timeout_s)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
        self._dir.cleanup()
        return self.process.returncode, out.decode(errors="replace"), err.decode(errors="replace")


class VelmoraGuiTest(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()

    def tearDown(self):
        self.xvfb.stop()

    def test_camera_option_starts_live_view_and_windows_are_grabbed(self):
        folder = os.path.join(os.environ["VELMORA_BUILD"], "screenshots")
        shutil.rmtree(folder, ignore_errors=True)
        camsim = h.Camsim(CAMERA)
        try:
            run = VelmoraRun(self.xvfb.display, "--camera", "VMGUI-0020", "--screenshot-dir", folder, log_level=4)
            code, _, err = run.finish(timeout_s=120)
        finally:
            camsim.stop()
        self.assertEqual(code, 0, err[-3000:])
        camera_id = struct.unpack("<I", bytes.fromhex("504F5243"))[0]
        double_click = err.find(f"CDlgRealplayCamList::OnItemDoubleClicked: beg {{ row:0, id:{camera_id}")
        self.assertGreaterEqual(double_click, 0, err[-3000:])
        self.assertGreater(err.find(f"CDeviceManager::SelectDevice: beg {{ id:{camera_id}, dwCameraType 1, type 1",
                                    double_click), double_click)
        for language in LANGUAGES:
            for window in WINDOWS:
                path = os.path.join(folder, language, window + ".png")
                self.assertTrue(os.path.isfile(path), path)
                self.assertGreater(os.path.getsize(path), 1000, path)

    def test_second_copy_ends_silently(self):
        first = VelmoraRun(self.xvfb.display)
        try:
            self.assertTrue(h.wait_until_bound(first.process, "0.0.0.0", 8101) or
                            h.wait_until_bound(first.process, "127.0.0.1", 8102))
            second = VelmoraRun(self.xvfb.display, runtime_dir=first.runtime_dir)
            code, out, err = second.finish(timeout_s=30)
            self.assertEqual((code, out, err), (3, "", ""))
        finally:
            first.process.terminate()
            first.finish(timeout_s=10)


if __name__ == "__main__":
    unittest.main()
