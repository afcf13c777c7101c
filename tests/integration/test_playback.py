"""velmoractl playback against camsim: the stream written while playing from a time decodes with
ffmpeg to as many pictures as were received, the positions the camera reports start at that time and
advance, across midnight into the next recording; the speed sets how fast they advance, a pause stops
them, and the end of the recordings ends the run as completed."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

ADDRESS = "127.0.0.20"
RECORDINGS = """recording = 20261215 08:00:00-08:10:00
recording = 20261215 23:59:40-24:00:00
recording = 20261216 00:00:00-00:00:30 alarm
"""

h.require_private_namespace([ADDRESS])


def seconds_of(text):
    """Record time text "YYYY-MM-DD HH:MM:SS" as seconds, for differences."""
    import calendar
    import time
    return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M:%S"))


class PlaybackTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.camsim = h.Camsim(f"""
[camera]
label = pb
address = {ADDRESS}
id = 50424B31
cameratype = 5
video = h264_320x240.h264
{RECORDINGS}""", "-v", "--duration", "900", ready_timeout_s=40)

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()
        cls.dir.cleanup()

    def play(self, start, *options, seconds=6):
        code, out, err = h.Velmoractl("playback", ADDRESS, "--from", start, "--seconds", str(seconds), "--json",
                                      *options).finish(timeout_s=seconds + 60)
        self.assertIn(code, (0, 5), err)
        return code, json.loads(out), err

    def advance(self, result, begin_ms, end_ms):
        """Record seconds the position moved between two moments of the run."""
        def at(ms):
            return min(result["positions"], key=lambda p: abs(p["at"] - ms))["text"]
        return seconds_of(at(end_ms)) - seconds_of(at(begin_ms))

    def test_the_stream_decodes_and_the_positions_advance_across_midnight(self):
        video = os.path.join(self.dir.name, "midnight.h264")
        code, result, err = self.play("2026-12-15 23:59:55", "--video", video, seconds=8)
        self.assertEqual(code, 0, err)
        self.assertGreater(result["pictures"], 100)
        self.assertEqual(result["streams"][0]["role"], "playback")
        self.assertEqual(result["streams"][0]["framesLostTotal"], 0)
        decoded = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "h264", "-i", video, "-f",
                                  "framemd5", "-"], capture_output=True, check=True, text=True).stdout
        frames = [line for line in decoded.splitlines() if line and not line.startswith("#")]
        self.assertEqual(len(frames), result["video"]["frames"])
        texts = [p["text"] for p in result["positions"]]
        self.assertTrue(texts[0].startswith("2026-12-15 23:59:5"), texts)
        self.assertTrue(texts[-1].startswith("2026-12-16 00:00:0"), texts)
        self.assertEqual(texts, sorted(texts))

    def test_speed_sets_how_fast_the_positions_advance(self):
        for speed, factor in (("1", 1.0), ("4", 4.0), ("34", 0.5)):
            with self.subTest(speed=speed):
                code, result, err = self.play("2026-12-15 08:00:00", "--speed", speed, seconds=7)
                self.assertEqual(code, 0, err)
                self.assertEqual(result["speed"], int(speed))
                moved = self.advance(result, 2000, 6000)
                self.assertAlmostEqual(moved, 4 * factor, delta=1.01)

    def test_pause_holds_the_position_until_resume(self):
        code, result, err = self.play("2026-12-15 08:01:00", "--pause-at", "3", "--resume-at", "6", seconds=9)
        self.assertEqual(code, 0, err)
        self.assertGreaterEqual(self.advance(result, 1000, 3000), 1)
        self.assertLessEqual(self.advance(result, 4000, 6000), 0)
        self.assertGreaterEqual(self.advance(result, 7000, 9000), 1)

    def test_the_end_of_the_recordings_completes_the_run(self):
        code, result, err = self.play("2026-12-16 00:00:27", seconds=20)
        self.assertEqual(code, 0, err)
        self.assertTrue(result["completed"])
        self.assertLess(result["positions"][-1]["at"], 15000)

    def test_a_day_without_recordings_is_refused_with_the_recorded_days(self):
        code, out, err = h.Velmoractl("playback", ADDRESS, "--from", "2026-12-17 00:00:00", "--seconds", "2",
                                      "--wait", "20").finish(timeout_s=60)
        self.assertEqual((code, out), (6, ""), err)
        self.assertIn("no recordings on 2026-12-17; the camera has recordings on 20261215 20261216", err)

    def test_a_time_that_is_no_date_is_refused(self):
        for bad in ("2026-02-30 10:00:00", "2026-12-15", "yesterday"):
            with self.subTest(value=bad):
                code, out, err = h.Velmoractl("playback", ADDRESS, "--from", bad).finish(timeout_s=30)
                self.assertEqual(code, 2, err)


if __name__ == "__main__":
    unittest.main()
