"""camsim's record-query side checked byte by byte: dates, hours, minutes and the time range
from its recording list, carried in 0x59 envelopes with transfer sequences; acknowledgements,
repeats acknowledged but answered once, unacknowledged answers sent 4 times, the encrypted
channel. Record times are checked against Python's calendar.timegm."""
import calendar
import os
import select
import socket
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(["127.0.0.20"])

SCENARIO = """
[camera]
label = plain
address = 127.0.0.20
id = 0A141E28
msversion = 0x0203
recording = 20261215 08:00:00-09:30:00
recording = 20261215 09:45:30-09:46:10 alarm
recording = 20261216 23:59:00-24:00:00

[camera]
label = vault
address = 127.0.0.21
id = 56415531
channel = encrypted
recording = 20140325 12:00:00-12:00:05
"""

PLAIN = ("127.0.0.20", h.PLAIN_UNICAST_PORT)
VAULT = ("127.0.0.21", h.ENC_UNICAST_PORT)
PLAIN_ID = bytes.fromhex("0A141E28")
VAULT_ID = bytes.fromhex("56415531")


def body_id(camera_id):
    """A camera id inside a record-query body: the id bytes reversed (see docs/protocol/records.md)."""
    return struct.unpack(">I", camera_id[::-1])[0]


def request_packet(code, *words):
    return bytes([0xB0, code]) + struct.pack(">HHHII", 1, 1, 0, 0, 0) + struct.pack(f">{len(words)}I", *words)


def answer_packet(code, version, body):
    return bytes([0xB0, code]) + struct.pack(">HHHHHI", 1, 1, 0, version, 0, 0) + body


def record_time(y, mo, d, hh=0, mi=0, s=0):
    return calendar.timegm((y, mo, d, hh, mi, s))


class RecordClient:
    """One client of the record protocol: its address field keys the camera's state for it."""

    def __init__(self, camera, camera_id, source_field, encrypted=False):
        self.camera, self.camera_id, self.source_field, self.encrypted = camera, camera_id, source_field, encrypted
        self.sock = h.client_socket()
        self.seq = 0

    def close(self):
        self.sock.close()

    def send(self, code, body):
        datagram = bytes([0x90, code, 0, 0]) + struct.pack(">HH", 16 + len(body), 0)
        datagram += socket.inet_aton(self.source_field) + self.camera_id + body
        self.sock.sendto(h.packet_cipher(datagram) if self.encrypted else datagram, self.camera)

    def request(self, packet, seq=None):
        if seq is None:
            self.seq += 1
            seq = self.seq
        self.send(0x59, struct.pack(">I", seq) + packet)
        return seq

    def ack(self, seq):
        self.send(0xD9, struct.pack(">I", seq))

    def receive(self, duration_s, until=None):
        """(code, body, arrival time) of every datagram within duration_s, header checked; stops
        early once until(received so far) holds."""
        out = []
        deadline = time.monotonic() + duration_s
        while (left := deadline - time.monotonic()) > 0 and not (until and until(out)):
            ready, _, _ = select.select([self.sock], [], [], left)
            if not ready:
                break
            data, source = self.sock.recvfrom(4096)
            if self.encrypted:
                data = h.packet_cipher(data, decrypt=True)
            assert source == self.camera, source
            assert data[0] == 0x90 and data[8:12] == self.camera_id, data.hex()
            assert data[12:16] == socket.inet_aton(self.source_field), data.hex()
            assert struct.unpack(">H", data[4:6])[0] == len(data)
            out.append((data[1], data[16:], time.monotonic()))
        return out

    def ask(self, packet):
        """Sends a request, checks its acknowledgement, acknowledges the answer and returns
        (the camera's transfer sequence, the answer packet)."""
        seq = self.request(packet)
        received = self.receive(1.5, until=lambda r: {0x59, 0xD9} <= {code for code, _, _ in r})
        acks = [body for code, body, _ in received if code == 0xD9]
        answers = [body for code, body, _ in received if code == 0x59]
        assert acks == [struct.pack(">I", seq)], received
        assert len(answers) == 1, received
        camera_seq = struct.unpack(">I", answers[0][:4])[0]
        self.ack(camera_seq)
        assert self.receive(0.9) == [], "answer repeated after its acknowledgement"
        return camera_seq, answers[0][4:]


class CamsimRecordsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.camsim = h.Camsim(SCENARIO, "-v")

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()

    def client(self, source_field, camera=PLAIN, camera_id=PLAIN_ID, encrypted=False):
        c = RecordClient(camera, camera_id, source_field, encrypted)
        self.addCleanup(c.close)
        return c

    def test_dates_hours_minutes_and_time_range(self):
        c = self.client("127.0.1.1")
        cam = body_id(PLAIN_ID)
        self.assertEqual(cam, 0x281E140A)
        expected = [
            (request_packet(0x21, cam),
             answer_packet(0x22, 0x0203, struct.pack(">IIII", cam, 2, 20261215, 20261216))),
            (request_packet(0x14, cam, 20261215, 0),
             answer_packet(0x15, 0x0203, struct.pack(">II", cam, 20261215) + bytes(8) + b"\x01\x03" + bytes(14))),
            (request_packet(0x16, cam, 0, 20261215, 9),
             answer_packet(0x17, 0x0203, struct.pack(">III", cam, 20261215, 9)
                           + b"\x01" * 30 + bytes(15) + b"\x03\x03" + bytes(13))),
            (request_packet(0x16, cam, 0, 20261216, 23),
             answer_packet(0x17, 0x0203, struct.pack(">III", cam, 20261216, 23) + bytes(59) + b"\x01")),
            (request_packet(0x14, cam, 20140101, 0),
             answer_packet(0x15, 0x0203, struct.pack(">II", cam, 20140101) + bytes(24))),
            (request_packet(0x12, 1, cam),
             answer_packet(0x13, 0x0203, struct.pack(">IIII", 1, cam, record_time(2026, 12, 15, 8),
                                                     record_time(2026, 12, 17)))),
        ]
        sequences = []
        for request, answer in expected:
            camera_seq, packet = c.ask(request)
            self.assertEqual(packet.hex(), answer.hex())
            sequences.append(camera_seq)
        self.assertEqual(sequences, list(range(sequences[0], sequences[0] + len(expected))))

    def test_repeated_request_is_acknowledged_again_but_answered_once(self):
        c = self.client("127.0.1.2")
        request = request_packet(0x21, body_id(PLAIN_ID))
        c.request(request, seq=7)
        c.request(request, seq=7)
        received = c.receive(0.5)
        self.assertEqual([body for code, body, _ in received if code == 0xD9], [struct.pack(">I", 7)] * 2)
        answers = [body for code, body, _ in received if code == 0x59]
        self.assertEqual(len(answers), 1)
        c.ack(struct.unpack(">I", answers[0][:4])[0])
        self.assertEqual([code for code, _, _ in c.receive(1.2)], [])
        # Another sequence is a new request, even one used before.
        c.request(request, seq=8)
        c.request(request, seq=7)
        self.assertEqual(sorted(code for code, _, _ in c.receive(0.5)), [0x59, 0xD9, 0xD9])

    def test_unacknowledged_answer_is_sent_four_times_800_ms_apart(self):
        c = self.client("127.0.1.3")
        c.request(request_packet(0x21, body_id(PLAIN_ID)))
        answers = [(body, at) for code, body, at in c.receive(4.5) if code == 0x59]
        self.assertEqual(len(answers), 4)
        self.assertEqual(len({body for body, _ in answers}), 1)
        gaps = [b[1] - a[1] for a, b in zip(answers, answers[1:])]
        self.assertTrue(all(0.75 <= gap <= 1.5 for gap in gaps), gaps)

    def test_control_requests_and_other_cameras_ids_are_only_acknowledged(self):
        c = self.client("127.0.1.4")
        for packet in (request_packet(0x21, body_id(VAULT_ID)),   # another camera's id
                       request_packet(0x21, 0x0A141E28),          # our id bytes not reversed
                       request_packet(0x34),                      # stop: no answer
                       request_packet(0x6A, 0),
                       bytes([0xB1]) + request_packet(0x21, body_id(PLAIN_ID))[1:]):  # wrong magic
            c.request(packet)
        received = c.receive(1.0)
        self.assertEqual([code for code, _, _ in received], [0xD9] * 5)
        self.assertEqual([body for _, body, _ in received], [struct.pack(">I", s) for s in range(1, 6)])

    def test_encrypted_camera(self):
        c = self.client("127.0.1.5", VAULT, VAULT_ID, encrypted=True)
        cam = body_id(VAULT_ID)
        _, packet = c.ask(request_packet(0x12, 1, cam))
        start, end = record_time(2014, 3, 25, 12), record_time(2014, 3, 25, 12, 0, 5)
        self.assertEqual(packet.hex(), answer_packet(0x13, 1, struct.pack(">IIII", 1, cam, start, end)).hex())


if __name__ == "__main__":
    unittest.main(verbosity=2)
