"""velmoractl recordings against camsim: the recording time range, the record dates, the hours of a
date and the minutes of an hour, as the scenario's recording lines give them, on the plain and the
encrypted channel, for a camera without recordings, and for dates and hours that hold none. Record
times are checked against Python's calendar.timegm (a record time counts the camera's clock as UTC)."""
import calendar
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

SCENARIO = """
[camera]
label = plain
address = 127.0.0.20
id = 0A000014
serial = VM-PLAIN-0020
sd = yes
recording = 20261215 08:00:00-09:30:00
recording = 20261215 09:45:30-09:46:10 alarm
recording = 20261216 23:59:00-24:00:00

[camera]
label = vault
address = 127.0.0.21
id = 56415531
channel = encrypted
sequence = 1122334455667788
password = vault
sd = yes
recording = 20140325 12:00:00-12:00:05
recording = 20140228 00:00:00-00:01:00

[camera]
label = empty
address = 127.0.0.22
id = 0A000016
sd = yes
"""


def record_time(y, mo, d, hh=0, mi=0, s=0):
    return calendar.timegm((y, mo, d, hh, mi, s))


PLAIN_RANGE = [(record_time(2026, 12, 15, 8), record_time(2026, 12, 17))]
VAULT_RANGE = [(record_time(2014, 2, 28), record_time(2014, 3, 25, 12, 0, 5))]

# (target, options, ranges, dates, (date, hours) or None, (hour, minutes) or None)
CASES = [
    ("127.0.0.20", (), PLAIN_RANGE, [20261215, 20261216], None, None),
    ("VM-PLAIN-0020", ("--date", "20261215"), PLAIN_RANGE, [20261215, 20261216], (20261215, [8, 9]), None),
    ("VM-PLAIN-0020", ("--date", "2026-12-15"), PLAIN_RANGE, [20261215, 20261216], (20261215, [8, 9]), None),
    ("0A000014", ("--date", "20261215", "--hour", "9"), PLAIN_RANGE, [20261215, 20261216], (20261215, [8, 9]),
     (9, list(range(0, 30)) + [45, 46])),
    ("0A000014", ("--date", "20261216", "--hour", "23"), PLAIN_RANGE, [20261215, 20261216], (20261216, [23]),
     (23, [59])),
    ("0A000014", ("--date", "20261215", "--hour", "10"), PLAIN_RANGE, [20261215, 20261216],
     (20261215, [8, 9]), (10, [])),
    ("0A000014", ("--date", "20261217"), PLAIN_RANGE, [20261215, 20261216], (20261217, []), None),
    ("56415531", ("--date", "20140325", "--hour", "12"), VAULT_RANGE, [20140228, 20140325], (20140325, [12]),
     (12, [0])),
    ("127.0.0.22", ("--date", "20261215"), [], [], (20261215, []), None),
]


class RecordingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.camsim = h.Camsim(SCENARIO)

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()

    def test_recordings_of_the_scenario(self):
        for target, options, ranges, dates, hours, minutes in CASES:
            with self.subTest(camera=target, options=options):
                code, result, err = h.run_json("recordings", target, *options, "--wait", "15")
                self.assertIsNotNone(result, err)
                self.assertEqual((code, result["complete"]), (0, True), err)
                self.assertEqual([(r["start"], r["end"]) for r in result["ranges"]], ranges)
                self.assertEqual(result["dates"], dates)
                self.assertEqual((result.get("date"), result.get("hours")), hours or (None, None))
                self.assertEqual((result.get("hour"), result.get("minutes")), minutes or (None, None))

    def test_text_output(self):
        code, out, err = h.run_velmoractl("recordings", "0A000014", "--date", "20261216", "--hour", "23",
                                          "--wait", "15")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.splitlines(), ["recorded: 2026-12-15 08:00:00 .. 2026-12-17 00:00:00",
                                            "dates: 20261215 20261216", "hours of 20261216: 23",
                                            "minutes of hour 23: 59"])

    def test_bad_date_is_a_command_line_error(self):
        for options in (("--date", "20261301"), ("--date", "2026121"), ("--hour", "9"),
                        ("--date", "20261215", "--hour", "24")):
            with self.subTest(options=options):
                code, out, _ = h.run_velmoractl("recordings", "0A000014", *options, "--wait", "1")
                self.assertEqual((code, out), (2, ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
