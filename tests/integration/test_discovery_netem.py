"""Discovery over a lossy network: velmoractl repeats its multicast search every 3 s, so every
camera is found although requests and answers get lost (netem on loopback, when the kernel has it)
or a camera's answers get lost (camsim's drop fault, the same every run for a given seed)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

NETEM = "loss 10% reorder 25% delay 5ms"
h.require_private_namespace(netem=NETEM if h.netem_works() else None)

# Multicast only: the start-up sweep asks once, the multicast search is repeated. The recorder
# loses half of its answers; with seed 7 its first two are lost.
SCENARIO = """
seed = 7

[camera]
label = plain
address = 127.0.0.20
id = 0A000014
name = Plain
unicast = no

[camera]
label = encrypted
address = 127.0.0.21
id = 0A000015
name = Encrypted
channel = encrypted
unicast = no

[camera]
label = recorder
address = 127.0.0.22
id = 0A000016
name = Recorder
unicast = no
children = 2
drop = {drop}
"""


class LossyDiscoveryTest(unittest.TestCase):
    def discover_all(self, drop):
        camsim = h.Camsim(SCENARIO.format(drop=drop), "--stats")
        try:
            cameras = h.by_id(h.discover(5, wait_s=30))
        finally:
            stats = h.parse_stats(camsim.stop())
        self.assertEqual(sorted(cameras), ["0A000014", "0A000015", "0A000016"])
        self.assertEqual([cameras[i]["channel"] for i in sorted(cameras)], ["plain", "encrypted", "plain"])
        self.assertEqual([c["id"] for c in cameras["0A000016"]["children"]], ["0A000017", "0A000018"])
        return stats

    def test_lost_answers_are_asked_for_again(self):
        stats = self.discover_all(drop=0.5)
        self.assertGreaterEqual(stats["recorder"]["dropped"], 2)
        self.assertGreaterEqual(stats["recorder"]["requests"], 3)

    @unittest.skipUnless(h.netem_works(), "the kernel has no netem qdisc")
    def test_lossy_reordering_link(self):
        self.discover_all(drop=0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
