"""camsim's RTSP servers: a camera with an RTSP port gets the test RTSP server as a child process on
its address; ffprobe reads the stream from it, and the server ends when camsim does."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(["127.0.0.20"])

SCRIPT = os.path.join(os.environ["VELMORA_SOURCE"], "tests", "media", "rtsp_server.py")


def probe(url):
    out = subprocess.run(["ffprobe", "-v", "error", "-rtsp_transport", "tcp", "-show_entries",
                          "stream=codec_name,width,height", "-of", "csv=p=0", url],
                         capture_output=True, text=True, timeout=30)
    return out.stdout.split()


@unittest.skipUnless(os.path.exists(SCRIPT), "the RTSP server script is not in this tree yet")
class RtspTest(unittest.TestCase):
    def test_server_runs_with_camsim(self):
        camsim = h.Camsim("[camera]\naddress = 127.0.0.20\nrtsp = 8554\nrtspsize = 320x240\nrtspaudio = pcmu\n",
                          ready_timeout_s=30)
        try:
            self.assertEqual(probe("rtsp://127.0.0.20:8554/main.h264"), ["h264,320,240", "pcm_mulaw"])
            self.assertTrue(h.wait_until_bound(camsim.process, "127.0.0.20", h.PLAIN_UNICAST_PORT))
        finally:
            camsim.stop()
        self.assertEqual(probe("rtsp://127.0.0.20:8554/main.h264"), [], "the server ended with camsim")


if __name__ == "__main__":
    unittest.main()
