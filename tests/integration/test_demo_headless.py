"""The demo without a display, as the README's example runs it: the window's options are left out
with a word instead of reaching velmoractl discover, which lists the three demo cameras."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(["127.0.0.20", "127.0.0.21", "127.0.0.22"])


class DemoHeadlessTest(unittest.TestCase):
    def test_window_options_are_left_out_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        demo = os.path.join(os.environ["VELMORA_SOURCE"], "tools", "camsim", "demo.sh")
        result = subprocess.run([demo, os.environ["VELMORA_BUILD"], "--camera", "VMC100-0020", "--language",
                                 "zh-CN"], capture_output=True, text=True, env=env, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("the window's options are left out: --camera VMC100-0020 --language zh-CN", result.stderr)
        self.assertIn("3 camera(s)", result.stdout)


if __name__ == "__main__":
    unittest.main()
