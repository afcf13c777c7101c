"""camsim's online viewer and settings commands, built here from the wire tables of
docs/protocol/online.md: viewer queries with a right and a wrong CRC-32 check value (zlib as the
reference CRC), coded queries, sets followed by the query showing the new value, the patrol set
acknowledged with operation 1, a recorder child answering with its own id and state, the password
change seen in later discovery answers (DES from openssl) and the reboot silence."""
import os
import socket
import struct
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(["127.0.0.20"])

SCENARIO = """
[camera]
label = cam
address = 127.0.0.20
id = 0A141E28
cameratype = 41
camerasubtype = 3
capability = 0x9
firmware = V9.8.7
timezone = -90
rebootsilence = 1500
sd = yes
framerates = 5,10,20

[camera]
label = rec
address = 127.0.0.21
id = 4E565231
channel = encrypted
sequence = 0102030405060708
password = 1234
children = 2

[child]
id = 4E565241
timeformat = 0x83
"""

CAM = ("127.0.0.20", h.PLAIN_UNICAST_PORT)
REC = ("127.0.0.21", h.ENC_UNICAST_PORT)
CAM_ID = bytes.fromhex("0A141E28")
REC_ID = bytes.fromhex("4E565231")
CHILD_ID = bytes.fromhex("4E565241")
CLIENT = "127.0.0.1"
ANSWER_CODES = {0x08: 0x08, 0x6A: 0xDA, 0x77: 0xE7, 0x78: 0xE8}  # others: request code | 0x80


def viewer_body(sub, *params, check=None):
    """The 32-byte viewer command; the check value is the CRC-32 of the prefix and the words taken
    little-endian."""
    words = list(params) + [0] * (5 - len(params))
    crc = zlib.crc32(b"\x50\x02\x00\x00" + struct.pack("<6I", sub, *words))
    return b"\x50\x02\x00\x00" + struct.pack(">6I", sub, *words) + struct.pack(">I", crc if check is None else check)


def report(sub, *words):
    """A class-2 viewer report body."""
    return bytes([2, 0, 0]) + struct.pack(f">I{len(words)}I", sub, *words)


def bcd(*values):
    """A BCD word from its bytes, byte 0 (least significant) first."""
    return sum(int(str(v), 16) << (8 * i) for i, v in enumerate(values))


class Client:
    def __init__(self, camera, encrypted=False):
        self.camera, self.encrypted = camera, encrypted
        self.sock = h.client_socket(CLIENT)

    def close(self):
        self.sock.close()

    def send(self, code, camera_id, body=b""):
        datagram = bytes([0x90, code, 0, 0]) + struct.pack(">HH", 16 + len(body), 0)
        datagram += socket.inet_aton(CLIENT) + camera_id + body
        self.sock.sendto(h.packet_cipher(datagram) if self.encrypted else datagram, self.camera)

    def answers(self, timeout_s=2.0):
        """(code, source id, body) of the datagrams until none comes for a moment."""
        out = []
        for data, source in h.receive_all(self.sock, first_timeout_s=timeout_s, quiet_s=0.3):
            if self.encrypted:
                data = h.packet_cipher(data, decrypt=True)
            assert source == self.camera and data[0] == 0x90, data.hex()
            assert struct.unpack(">H", data[4:6])[0] == len(data) and data[12:16] == socket.inet_aton(CLIENT)
            out.append((data[1], data[8:12], data[16:]))
        return out

    def ask(self, code, camera_id, body=b""):
        """Sends a request and returns the body of its single answer."""
        self.send(code, camera_id, body)
        received = self.answers()
        assert len(received) == 1, received
        answer_code, source, answer = received[0]
        expected_code = ANSWER_CODES.get(code, code | 0x80)
        assert (answer_code, source) == (expected_code, camera_id), (hex(answer_code), source.hex())
        return answer


class CamsimSettingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.camsim = h.Camsim(SCENARIO, "-v")

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()

    def client(self, camera=CAM, encrypted=False):
        c = Client(camera, encrypted)
        self.addCleanup(c.close)
        return c

    def test_viewer_query_checked_by_crc(self):
        c = self.client()
        # Capability word: flags 0x9, type 41 in bits 19..24, sub-type 3 in bits 24..31 (bit 24 shared).
        answer = c.ask(0x08, CAM_ID, viewer_body(0x20, 0x7F000001, 3))
        self.assertEqual(answer.hex(), report(0x40, 0, 0x9 | 41 << 19 | 3 << 24, 0, 0).hex())
        answer = c.ask(0x08, CAM_ID, viewer_body(0x100, 0x0801, 0xAE))
        self.assertEqual(answer[:7], report(0x100))
        self.assertEqual(struct.unpack(">I", answer[11:15])[0] & 0xFF, 0xAE)  # the mark in W1's low byte
        good = viewer_body(0x80000001)
        c.send(0x08, CAM_ID, good[:28] + struct.pack(">I", struct.unpack(">I", good[28:])[0] ^ 1))
        self.assertEqual(c.answers(timeout_s=1.0), [])
        self.assertIn("drops viewer command 0x80000001: check value", self.camsim.stderr_text())

    def test_coded_queries(self):
        c = self.client()
        version = c.ask(0x09, CAM_ID)
        self.assertEqual((len(version), version[16:32].rstrip(b"\0")), (32, b"V9.8.7"))
        self.assertEqual(c.ask(0x78, CAM_ID), bytes([3, 5, 10, 20]))
        self.assertEqual(c.ask(0x6A, CAM_ID, bytes([1, 0, 0, 0])), bytes([1]) + struct.pack(">H", 9600))
        sd_info = c.ask(0x45, CAM_ID)
        self.assertEqual(struct.unpack(">III", sd_info[:12]), (7580, 0, 0))
        # NTP: time zone -90 minutes, server text, then the clock as BCD words.
        ntp = c.ask(0x1C, CAM_ID)
        self.assertEqual(struct.unpack(">hH", ntp[:4]), (-90, 1))
        self.assertEqual(ntp[4:36].rstrip(b"\0"), b"pool.ntp.camsim.test")
        self.assertEqual(len(ntp), 54)

    def test_set_then_query_shows_the_new_value(self):
        c = self.client()
        stream = 1 << 1 | 8 << 2 | 1 << 6 | 25 << 9 | 2048 << 16
        cases = [
            # (set code, set body, answer to the set or None, query code, query body, expected query answer)
            (0x08, viewer_body(0x80000001, 2, 0x84), report(0x80000001, 2, 0x84),
             0x08, viewer_body(0x80000001), report(0x80000001, 0, 0x84)),
            (0x08, viewer_body(0x80000080, 4, 0x10001, stream, stream, 0), report(0x80000080, 4, 0x10001, stream, stream, 0),
             0x08, viewer_body(0x80000080), report(0x80000080, 0, 0x10001, stream, stream, 0)),
            (0x1A, bytes([0x05, 0x0A]), None, 0x1B, b"", bytes([0x05, 0x0A])),
            (0x32, struct.pack(">HH", 1, 4000), struct.pack(">IHHH", 0, 4000, 6001, 6002),
             0x32, struct.pack(">HH", 0, 0), struct.pack(">IHHH", 0, 4000, 6001, 6002)),
            (0x32, struct.pack(">HH", 1, 8000), struct.pack(">IHHH", 0, 4000, 6001, 6002),  # out of range: kept
             0x32, struct.pack(">HH", 0, 0), struct.pack(">IHHH", 0, 4000, 6001, 6002)),
        ]
        for set_code, set_body, set_answer, query_code, query_body, expected in cases:
            with self.subTest(set_code=hex(set_code), body=set_body[:12].hex()):
                if set_answer is None:
                    c.send(set_code, CAM_ID, set_body)
                    self.assertEqual(c.answers(timeout_s=0.5), [])
                else:
                    self.assertEqual(c.ask(set_code, CAM_ID, set_body).hex(), set_answer.hex())
                self.assertEqual(c.ask(query_code, CAM_ID, query_body).hex(), expected.hex())
        # Preset 5 named "Gate" (data bytes as little-endian groups), answered with the preset list:
        # class 0x0F, header (L 16, 8 presets), then number and name of each.
        c.ask(0x08, CAM_ID, viewer_body(0x10, 0xC0030005, *struct.unpack("<4I", b"Gate".ljust(16, b"\0"))))
        presets = c.ask(0x08, CAM_ID, viewer_body(0x10, 0x20050000))
        self.assertEqual(presets[:7], bytes([0x0F, 0, 0]) + struct.pack(">I", 16 << 16 | 8))
        self.assertEqual(presets[7 + 4 * 20:7 + 5 * 20], struct.pack(">I", 5) + b"Gate".ljust(16, b"\0"))

    def test_clock_set_shows_in_ntp_answer(self):
        c = self.client()
        c.send(0x08, CAM_ID, viewer_body(0x08000000, bcd(46, 37, 10), bcd(14, 12, 26)))
        self.assertEqual(c.answers(timeout_s=0.5), [])
        ntp = c.ask(0x1C, CAM_ID)
        time_word, date_word = struct.unpack(">II", ntp[41:49])
        self.assertEqual(date_word, 0x00261214)
        self.assertTrue(0x00103746 <= time_word <= 0x00103759, hex(time_word))

    def test_patrol_set_answers_operation_1(self):
        c = self.client()
        groups = b"".join(bytes([g, 0]) for g in range(10))
        self.assertEqual(c.ask(0x2F, CAM_ID, b"\x00\x00\x0a" + groups + b"\x00"), b"\x00\x00\x0a" + groups + b"\x00")
        new_groups = bytes([0, 0, 1, 3, 4, 5, 6]) + b"".join(bytes([g, 0]) for g in range(2, 10))
        ranges = bytes([1]) + struct.pack(">II", 8 * 256, 17 * 256 + 30)
        self.assertEqual(c.ask(0x2F, CAM_ID, b"\x01\x01\x0a" + new_groups + b"\x01" + ranges), b"\x01")
        self.assertEqual(c.ask(0x2F, CAM_ID, b"\x00\x00\x0a" + groups + b"\x00"),
                         b"\x00\x01\x0a" + new_groups + b"\x01" + ranges)

    def test_recorder_child_answers_per_channel_commands_with_its_own_state(self):
        c = self.client(REC, encrypted=True)
        self.assertEqual(c.ask(0x08, CHILD_ID, viewer_body(0x80000001)), report(0x80000001, 0, 0x83))
        self.assertEqual(c.ask(0x08, REC_ID, viewer_body(0x80000001)), report(0x80000001, 0, 0))
        c.send(0x1C, CHILD_ID)  # NTP is the recorder's, not a channel's
        self.assertEqual(c.answers(timeout_s=0.5), [])

    def test_password_change_and_name_show_in_discovery(self):
        c = self.client(REC, encrypted=True)
        challenge = bytes.fromhex("0102030405060708")

        def change(old, new):
            key = old.ljust(8, b"\0")[:8]
            return c.ask(0x06, REC_ID, h.des_ecb(key, old.ljust(16, b"\0") + new.ljust(16, b"\0")))

        self.assertEqual(change(b"9999", b"abcd"), struct.pack(">I", 1))
        self.assertEqual(change(b"1234", b"abcd"), struct.pack(">I", 0))
        self.assertEqual(c.ask(0x0E, REC_ID, "Lobby €".encode().ljust(32, b"\0") + b"\x01"), struct.pack(">I", 0))
        c.sock.sendto(h.packet_cipher(h.discovery_request(CLIENT)), REC)
        [(code, _, body)] = c.answers()
        self.assertEqual(code, 0x81)
        self.assertEqual(body[:32], b"\0" + "Lobby €".encode().ljust(31, b"\0"))
        verifier = h.des_ecb(b"abcd".ljust(8, b"\0"), challenge) + h.des_ecb(bytes(8), challenge)
        self.assertEqual(body[76:92].hex(), verifier.hex())
        self.assertEqual(change(b"abcd", b"1234"), struct.pack(">I", 0))

    def test_reboot_silences_the_camera_for_a_while(self):
        c = self.client()
        c.send(0x08, CAM_ID, viewer_body(0x10000000, 1))
        c.send(0x09, CAM_ID)
        self.assertEqual(c.answers(timeout_s=0.5), [])
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            c.send(0x09, CAM_ID)
            if c.answers(timeout_s=0.5):
                break
        else:
            self.fail("the camera did not answer again after its reboot")


if __name__ == "__main__":
    unittest.main(verbosity=2)
