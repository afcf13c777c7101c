"""camsim's discovery answers checked byte by byte against the answer table, on the plain channel
by multicast and unicast, on the encrypted channel (DES from openssl), with a recorder whose
children grow, and with injected faults."""
import os
import socket
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

# 127.0.0.20 is added to loopback; .21 and .22 are reached through loopback's 127.0.0.0/8.
h.require_private_namespace(["127.0.0.20"])

SCENARIO = """
seed = 5

[camera]
label = plain
address = 127.0.0.20
id = 0A141E28
name = Café
nameform = utf8
serial = PLAIN-0001
sd = yes
wifi = yes
framerange = yes
nas = 9
upnp = 0x11
upnpena = 1
recordflag = 1
dvipmode = 2
port = 8080
sequence = 0011223344556677
verifier = 000102030405060708090A0B0C0D0E0F

[camera]
label = recorder
address = 127.0.0.21
id = 52454331
name = Recorder
serial = REC-0002
channel = encrypted
3g = yes
encryptversion = 1
sequence = 8899AABBCCDDEEFF
password = secret
children = 2
growafter = 1
growto = 3

[child]
id = 43480001
name = Hall
serial = REC-0002-HALL
password = kid
recordflag = 1
nas = 8

[camera]
label = faulty
address = 127.0.0.22
id = 46415554
multicast = no
optional = no
duplicate = 1
garbage = 1
truncate = 110
"""


def name_field(text, utf8_form):
    raw = text.encode("utf-8")
    return (b"\x00" + raw + bytes(31))[:32] if utf8_form else (raw + bytes(32))[:32]


def fixed(text, width):
    return (text.encode() + bytes(width))[:width]


def proof(challenge, password, shift):
    key = (password.encode() + bytes(16))[:16]
    if shift:
        key = bytes((b << 1) & 0xFF for b in key)
    return h.des_ecb(key[:8], challenge) + h.des_ecb(key[8:], challenge)


def answer_body(name, serial, flags, upnp, upnpena, recordflag, encver, verifier, address, dvipmode, port,
                sequence=None, nas=0, children=()):
    body = name + fixed(serial, 20) + bytes([flags, upnp, 0, upnpena, recordflag, 0, 0, encver])
    body += bytes(16) + verifier + socket.inet_aton(address) + struct.pack(">IH", dvipmode, port) + bytes(2)
    if sequence is None:
        return body
    body += sequence + bytes([0, nas]) + bytes(4)
    if children:
        body += struct.pack(">I", len(children)) + b"".join(children)
    return body


def child_record(id_hex, name, serial, verifier, recordflag, nas):
    return bytes.fromhex(id_hex) + name_field(name, False) + fixed(serial, 20) + verifier + bytes([recordflag, nas])


def plain_camera_body(unicast):
    flags = 0x01 | 0x04 | 0x20 | (0x02 if unicast else 0)
    return answer_body(name_field("Café", True), "PLAIN-0001", flags, 0x11, 1, 1, 0,
                       bytes(range(16)), "127.0.0.20", 2, 8080, bytes.fromhex("0011223344556677"), nas=9)


def recorder_body(unicast, child_count):
    sequence = bytes.fromhex("8899AABBCCDDEEFF")
    children = [child_record("43480001", "Hall", "REC-0002-HALL", proof(sequence, "kid", True), 1, 8)]
    for i in range(2, child_count + 1):  # generated: id + i, "<name> CH<i>", serial + "-C0<i>"
        children.append(child_record(f"524543{0x31 + i:02X}", f"Recorder CH{i}", f"REC-0002-C0{i}", bytes(16), 0, 0))
    flags = 0x10 | 0x08 | (0x02 if unicast else 0)
    return answer_body(name_field("Recorder", False), "REC-0002", flags, 0, 0, 0, 1, proof(sequence, "secret", True),
                       "127.0.0.21", 0, 80, sequence, children=children[:child_count])


class CamsimDiscoveryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.camsim = h.Camsim(SCENARIO, "-v")
        cls.client = h.client_socket()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.camsim.stop()

    def check_answer(self, datagram, camera_id, destination, body):
        self.assertEqual(datagram[:4], bytes([0x90, 0x81, 0, 0]))
        self.assertEqual(struct.unpack(">HH", datagram[4:8]), (len(datagram), 0))
        self.assertEqual(datagram[8:12].hex().upper(), camera_id)
        self.assertEqual(datagram[12:16], socket.inet_aton(destination))
        self.assertEqual(datagram[16:], body)

    def test_plain_multicast_and_unicast(self):
        with h.group_listener(h.PLAIN_ANSWER_GROUP, h.PLAIN_GROUP_PORT) as listener:
            self.client.sendto(h.discovery_request("127.0.0.1"), (h.PLAIN_REQUEST_GROUP, h.PLAIN_GROUP_PORT))
            answers = h.receive_all(listener)
        # The recorder is on the encrypted channel and the faulty camera ignores multicast.
        self.assertEqual([source for _, source in answers], [("127.0.0.20", h.PLAIN_UNICAST_PORT)])
        # Both cameras take unicast requests, so every answer carries the reached-by-unicast flag.
        self.check_answer(answers[0][0], "0A141E28", "127.0.0.1", plain_camera_body(unicast=True))

        self.client.sendto(h.discovery_request("127.0.0.1"), ("127.0.0.20", h.PLAIN_UNICAST_PORT))
        answers = h.receive_all(self.client)
        self.assertEqual(len(answers), 1)
        self.check_answer(answers[0][0], "0A141E28", "127.0.0.1", plain_camera_body(unicast=True))

    def test_encrypted_recorder_grows_its_children(self):
        request = h.packet_cipher(h.discovery_request("127.0.0.1"))
        with h.group_listener(h.ENC_ANSWER_GROUP, h.ENC_GROUP_PORT) as listener:
            self.client.sendto(request, (h.ENC_REQUEST_GROUP, h.ENC_GROUP_PORT))
            answers = h.receive_all(listener)
        self.assertEqual([source for _, source in answers], [("127.0.0.21", h.ENC_UNICAST_PORT)])
        self.assertEqual(answers[0][0][0], 0x90)  # the magic byte stays in clear
        self.check_answer(h.packet_cipher(answers[0][0], decrypt=True), "52454331", "127.0.0.1",
                          recorder_body(unicast=True, child_count=2))

        self.client.sendto(request, ("127.0.0.21", h.ENC_UNICAST_PORT))
        answers = h.receive_all(self.client)
        self.assertEqual(len(answers), 1)
        self.check_answer(h.packet_cipher(answers[0][0], decrypt=True), "52454331", "127.0.0.1",
                          recorder_body(unicast=True, child_count=3))

    def test_request_under_another_key_is_ignored(self):
        request = h.packet_cipher(h.discovery_request("127.0.0.1"), key=bytes.fromhex("0123456789ABCDEF"))
        self.client.sendto(request, ("127.0.0.21", h.ENC_UNICAST_PORT))
        self.assertEqual(h.receive_all(self.client, first_timeout_s=1.0), [])

    def test_faults_junk_duplicate_and_truncation(self):
        self.client.sendto(h.discovery_request("127.0.0.1"), ("127.0.0.22", h.PLAIN_UNICAST_PORT))
        datagrams = [d for d, _ in h.receive_all(self.client)]
        full = answer_body(name_field("faulty", False), "SIM46415554", 0x02, 0, 0, 0, 0, bytes(16), "127.0.0.22", 0, 80)
        header = bytes([0x90, 0x81, 0, 0]) + struct.pack(">HH", 16 + len(full), 0) + bytes.fromhex("46415554")
        expected = (header + socket.inet_aton("127.0.0.1") + full)[:110]
        self.assertEqual(len(full), 104)  # no optional fields
        self.assertEqual(len(datagrams), 3)
        self.assertNotEqual(datagrams[0], expected)  # the junk datagram comes first
        self.assertEqual(datagrams[1:], [expected, expected])


if __name__ == "__main__":
    unittest.main(verbosity=2)
