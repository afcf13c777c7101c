"""The device-list and video panes over the real engines under an X server of the test's own
namespace, against camsim with its RTSP server: the camera is listed, a double click in the live
list starts its live view once the camera's port answer (late, with flag 1) names its stream port,
and the video area shows the camera's moving picture instead of the background; the listen switch
plays the camera's tone on the private sound server and the talk switch sends the microphone's tone
to the camera's talk file."""
import os
import select
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from pulse_server import PulseServer  # noqa: E402
from xvfb import Xvfb  # noqa: E402

ADDRESS, CAMERA_ID, SERIAL = "127.0.0.20", "4C495650", "SIM-PANES-01"
RTSP_PORT = 8554
BACKGROUND = (16, 20, 28)  # the video window's background brush
TONE_HZ = 1000
PORT_ANSWER = "cam1: -> answer 0xB2"  # camsim -v: the camera port answer
RTSP_SCRIPT = os.path.join(os.environ["VELMORA_SOURCE"], "tests", "media", "rtsp_server.py")

h.require_private_namespace([ADDRESS])


def panes_binary():
    return os.path.join(os.environ["VELMORA_BUILD"], "tests", "velmora_panes")


def share_unlike(pixels, colour, tolerance=12):
    """The share of pixels that differ from the colour."""
    flat = [p for row in pixels for p in row]
    return sum(1 for p in flat if max(abs(a - b) for a, b in zip(p, colour)) > tolerance) / len(flat)


def share_changed(first, second, tolerance=12):
    pairs = [(a, b) for ra, rb in zip(first, second) for a, b in zip(ra, rb)]
    return sum(1 for a, b in pairs if max(abs(x - y) for x, y in zip(a, b)) > tolerance) / len(pairs)


def crossing_rate(pcm, rate):
    """The pitch of 16-bit mono sound from the median distance of its rising zero crossings, so that
    silence around the tone or a gap in it does not count; 0 with less than half a second of tone."""
    samples = struct.unpack(f"<{len(pcm) // 2}h", pcm)
    rising = [i for i in range(1, len(samples)) if samples[i - 1] < 0 <= samples[i] and samples[i] - samples[i - 1] > 200]
    gaps = sorted(b - a for a, b in zip(rising, rising[1:]))
    if len(gaps) < 500:
        return 0
    middle = gaps[len(gaps) // 4:3 * len(gaps) // 4]
    return rate * len(middle) / sum(middle)


class Panes:
    """velmora_panes started in the background; lines() reads what it printed so far."""

    def __init__(self, display, config_dir, runtime_dir, *args):
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_dir)
        self.process = subprocess.Popen([panes_binary(), "--interface", "127.0.0.1", "--config-dir", config_dir,
                                         "--camera", SERIAL, *args], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env)
        self.seen = []

    def wait_for(self, prefix, timeout_s):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            for line in self.seen:
                if line.startswith(prefix):
                    return line
            ready, _, _ = select.select([self.process.stdout], [], [], 0.2)
            if ready:
                line = self.process.stdout.readline().decode().strip()
                if not line and self.process.poll() is not None:
                    break
                self.seen.append(line)
        return None

    def finish(self, timeout_s):
        try:
            out, err = self.process.communicate(timeout=timeout_s)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
        return self.process.returncode, out.decode(errors="replace"), err.decode(errors="replace")


@unittest.skipUnless(os.path.exists(RTSP_SCRIPT), "no RTSP server script")
class LiveViewPanesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.x = Xvfb()
        self.talk = os.path.join(self.dir.name, "talk.aac")
        self.camsim = h.Camsim(f"""
[camera]
address = {ADDRESS}
id = {CAMERA_ID}
serial = {SERIAL}
cameratype = 5
audio = tone.aac
talkfile = {self.talk}
rtsp = {RTSP_PORT}
rtspsize = 640x360
rtspaudio = aac
# The port answer comes after the selection, with flag 1: the live view waits for it.
portflag = 1
portsilence = 4000
""", "-v", "--duration", "300", ready_timeout_s=40)
        for name in ("config", "run"):
            os.mkdir(os.path.join(self.dir.name, name), 0o700)

    def tearDown(self):
        self.x.stop()
        self.camsim.stop()
        self.dir.cleanup()

    def test_live_view_shows_the_moving_picture_and_carries_talk_and_listen(self):
        with PulseServer() as pulse:
            panes = Panes(self.x.display, os.path.join(self.dir.name, "config"), os.path.join(self.dir.name, "run"),
                          "--seconds", "40", "--talk", "--listen")
            area = panes.wait_for("video-area", 20)
            if area is None:
                self.fail(panes.finish(5))
            x, y, width, height = map(int, area.split()[1:])
            self.assertEqual((width, height), (726, 545))
            for _ in range(20):  # until the window is mapped and painted
                time.sleep(0.5)
                before = self.x.grab(x, y, width, height)
                if share_unlike(before, BACKGROUND) < 0.5:
                    break
            self.assertLess(share_unlike(before, BACKGROUND), 0.5, "the background while nothing plays")

            for step, timeout_s in (("listed " + SERIAL, 30), ("selected " + SERIAL, 15), ("talk on", 15)):
                if panes.wait_for(step, timeout_s) is None:
                    self.fail(f"no '{step}' after {panes.seen[-3:]}: {panes.finish(5)}")
                if step.startswith("selected"):
                    log_at_selection = len(self.camsim.stderr_text())
            # The picture: the camera's moving bars fill the area (16:9 in 726x545, so 75% of it).
            picture = None
            for _ in range(40):
                time.sleep(0.5)
                picture = self.x.grab(x, y, width, height)
                if share_unlike(picture, BACKGROUND) > 0.6:
                    break
            self.assertGreater(share_unlike(picture, BACKGROUND), 0.6, "the camera's picture is drawn")
            # The port answer really came after the selection: the view waited for it.
            log = self.camsim.stderr_text()
            self.assertNotIn(PORT_ANSWER, log[:log_at_selection])
            self.assertIn(PORT_ANSWER, log[log_at_selection:])
            time.sleep(1.0)
            later = self.x.grab(x, y, width, height)
            self.assertGreater(share_changed(picture, later), 0.02, "the picture moves")

            # Listening: the camera's tone on the private server's output. Talking: the microphone's
            # tone reaches the camera's talk file.
            recording = pulse.record_output()
            time.sleep(3.0)
            heard = recording.stop()
            tone = struct.pack("<16000h", *(int(12000 * __import__("math").sin(2 * 3.141592653589793 * TONE_HZ * i
                                                                              / 16000)) for i in range(16000)))
            pulse.feed_microphone(tone * 3)
            code, out, err = panes.finish(60)
            self.assertEqual(code, 0, err)
        self.assertAlmostEqual(crossing_rate(heard, 16000), TONE_HZ, delta=60)
        self.assertTrue(os.path.exists(self.talk) and os.path.getsize(self.talk) > 1000, "talk data reached camsim")
        spoken = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "aac", "-i", self.talk,
                                 "-f", "s16le", "-ac", "1", "-ar", "16000", "-"], capture_output=True).stdout
        self.assertAlmostEqual(crossing_rate(spoken, 16000), TONE_HZ, delta=60)


if __name__ == "__main__":
    unittest.main()
