"""velmoractl info over a lossy, reordering link: the query plan asks every missing answer again on
each of its passes, so the plan still completes when camsim drops, reorders and duplicates answers
(its fault options, the same every run for a seed), and when loopback itself loses and reorders
datagrams (netem, when the kernel has it)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

# Both ways are lossy under netem: 5 % loss leaves a query unanswered after four passes rarely enough.
NETEM = "loss 5% reorder 25% delay 5ms"
h.require_private_namespace(netem=NETEM if h.netem_works() else None)

SCENARIO = """
seed = {seed}

[camera]
label = cam
address = 127.0.0.20
id = 0A000014
serial = VM-LOSSY-0020
sd = yes
wifi = yes
framerange = yes
framerates = 5,10,25
firmware = V5.5.5
wifissid = Lossy
{faults}
"""

FAULTS = "drop = 0.1\nreorder = 0.2\nduplicate = 0.2\n"


class LossyInfoTest(unittest.TestCase):
    def info_completes(self, seed, faults):
        camsim = h.Camsim(SCENARIO.format(seed=seed, faults=faults), "--stats")
        try:
            code, info, err = h.run_json("info", "0A000014", "--wait", "25")
        finally:
            stats = h.parse_stats(camsim.stop())["cam"]
        self.assertIsNotNone(info, err)
        self.assertEqual((code, info["missing"]), (0, []), err)
        values = (info["version"]["firmware"], info["frameRange"]["frameRates"], info["wifi"]["ssid"])
        self.assertEqual(values, ("V5.5.5", [5, 10, 25], "Lossy"))
        return stats

    def test_camsim_faults(self):
        totals = {"dropped": 0, "reordered": 0, "duplicated": 0}
        for seed in (1, 2, 3):
            with self.subTest(seed=seed):
                stats = self.info_completes(seed, FAULTS)
                for counter in totals:
                    totals[counter] += stats[counter]
        # The faults did happen.
        for counter, total in totals.items():
            self.assertGreater(total, 0, counter)

    @unittest.skipUnless(h.netem_works(), "the kernel has no netem qdisc")
    def test_lossy_reordering_link(self):
        self.info_completes(1, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
