"""Garbage, truncated and misaddressed datagrams change nothing: velmoractl lists the good cameras
exactly as it does without faults, lists none of the broken ones, and ends normally."""
import json
import os
import socket
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

# Each good camera answers on one path only, so its flags do not depend on the order of answers.
# The unicast-only camera is reached by the start-up sweep about 2 s after the start: until then
# the run cannot end, so every junk datagram has been read before it does.
GOOD = """
[camera]
label = plain
address = 127.0.0.20
id = 0A000014
name = Plain
sd = yes
unicast = no
sequence = 0102030405060708

[camera]
label = recorder
address = 127.0.0.21
id = 0A000015
name = Recorder
channel = encrypted
unicast = no
sequence = 1112131415161718
password = 1234
children = 2

[camera]
label = unicastonly
address = 127.0.0.40
id = 0A000028
name = Unicast only
multicast = no
"""
GOOD_COUNT = 5

# Answers cut inside the mandatory fields, answers cut inside the child list, and complete answers
# addressed to another client.
BROKEN = """
[camera]
label = cutshort
address = 127.0.0.25
id = 0B000019
truncate = 60

[camera]
label = cutchildren
address = 127.0.0.26
id = 0B00001A
channel = encrypted
children = 4
truncate = 291

[camera]
label = foreign
address = 127.0.0.27
id = 0B00001B
answerdest = 127.0.0.99
"""

FAULTS = "garbage = 1\nduplicate = 0.5\nreorder = 0.3\nseed = 11\n"


def answer(camera_id, destination="127.0.0.1", children=0, child_records=0):
    """A discovery answer (code 0x81) with zero fields, the given child count and child records."""
    body = b"Junk".ljust(32, b"\0") + b"JUNK".ljust(20, b"\0") + bytes([0x08 if children else 0]) + bytes(51)
    body += bytes(14) + (struct.pack(">I", children) + bytes(74 * child_records) if children else b"")
    return (bytes([0x90, 0x81, 0, 0]) + struct.pack(">HH", 16 + len(body), 0) + bytes.fromhex(camera_id)
            + socket.inet_aton(destination) + body)


# Each but the 5-byte one would list a camera 0C00000N if the client took it.
JUNK = [
    b"\x91" + answer("0C000001")[1:],  # wrong magic
    b"\x5B" + answer("0C000002")[1:],  # '[' is dropped silently
    bytes([0x90, 0x81, 0, 0, 0]),  # 5 bytes
    answer("0C000003")[:16 + 60],  # cut inside the mandatory fields
    answer("0C000004", children=5, child_records=2),  # child list cut short
    answer("0C000005", destination="127.0.0.99"),  # another client's answer
]


def send_junk():
    """From a host of its own: the client does not capture what its own address sends."""
    destinations = [(h.PLAIN_ANSWER_GROUP, h.PLAIN_GROUP_PORT, False),
                    ("127.0.0.1", h.PLAIN_UNICAST_PORT, False),
                    (h.ENC_ANSWER_GROUP, h.ENC_GROUP_PORT, True),
                    ("127.0.0.1", h.ENC_UNICAST_PORT, True)]
    with h.client_socket("127.0.0.50", interface_ip="127.0.0.1") as sender:
        for datagram in JUNK:
            for address, port, enciphered in destinations:
                sender.sendto(h.packet_cipher(datagram) if enciphered else datagram, (address, port))


class DiscoveryFaultsTest(unittest.TestCase):
    def discover_good_cameras(self, scenario, junk):
        camsim = h.Camsim(scenario, "--stats")
        try:
            client = h.Velmoractl("discover", "--expect", str(GOOD_COUNT), "--wait", "20", "--json")
            try:
                if junk:
                    self.assertTrue(h.wait_until_bound(client.process, "127.0.0.1", h.ENC_UNICAST_PORT))
                    send_junk()
            finally:
                code, out, err = client.finish()
        finally:
            stats = h.parse_stats(camsim.stop())
        self.assertEqual((code, err), (0, ""))
        return sorted(json.loads(out)["cameras"], key=lambda camera: camera["id"]), stats

    def test_faults_change_nothing(self):
        clean, _ = self.discover_good_cameras(GOOD, junk=False)
        self.assertEqual([(c["id"], len(c["children"])) for c in clean],
                         [("0A000014", 0), ("0A000015", 2), ("0A000028", 0)])

        faulty, stats = self.discover_good_cameras(FAULTS + GOOD + BROKEN, junk=True)
        self.assertEqual(faulty, clean)
        # The faults did happen.
        for label in ("plain", "recorder", "unicastonly"):
            self.assertGreater(stats[label]["garbage"], 0, label)
        for label in ("cutshort", "cutchildren"):
            self.assertGreater(stats[label]["truncated"], 0, label)
        self.assertGreater(stats["foreign"]["answers"], 0)

    def test_text_output_escapes_control_characters_in_names(self):
        # ESC [ 2 J (clear screen), BEL, a quote and a backslash in a camera's name.
        scenario = ("[camera]\nlabel = rogue\naddress = 127.0.0.20\nid = 0A000014\n"
                    "namehex = 1B5B324A07225C41\nunicast = no\n")
        camsim = h.Camsim(scenario)
        try:
            code, out, err = h.run_velmoractl("discover", "--expect", "1", "--wait", "20")
        finally:
            camsim.stop()
        self.assertEqual((code, err), (0, ""))
        self.assertNotIn("\x1b", out)
        self.assertNotIn("\x07", out)
        self.assertIn(r'"\x1B[2J\x07\"\\A"', out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
