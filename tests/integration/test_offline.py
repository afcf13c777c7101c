"""camsim's side of the offline protocol on the two-LAN topology (netns-run.sh --topology twolan): a
camera in a foreign subnet (10.77.0.9 in namespace camf, on LAN 1) is read and configured by serial
number from the PC (192.168.10.2) through the groups 236.5.7.1 / 236.5.7.2, and moves to an
address of LAN 1 when its wired address is set. Layouts as in docs/protocol/offline.md."""
import os
import select
import socket
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(topology="twolan")

PC = "192.168.10.2"
CAMERA, CAMERA_ID, MOVED_TO = "10.77.0.9", bytes.fromhex("0A4D0009"), "192.168.10.77"
SERIAL = b"SIM-OFF-0001"
REQUEST_GROUP, ANSWER_GROUP, GROUP_PORT, UNICAST_PORT = "236.5.7.1", "236.5.7.2", 8000, 8001

SCENARIO = f"""[camera]
label = camf
address = {CAMERA}
serial = {SERIAL.decode()}
wifi = yes
3g = yes
netmask = 255.255.255.0
gateway = 10.77.0.1
dns = 10.77.0.1
dns2 = 8.8.4.4
manualdns = yes
wifienable = yes
wifissid = HomeNet
wifikey = home-key
wifiauth = 7
wifiencrypt = 4
wifilink = 85
wifiscan = HomeNet:7:4:90:11|Cafe:0:0:40:6
3gconnect = 3g
3gdefaultdial = no
3gapn = cmnet
3gtel = *99#
3gsignal = 64
3gnetwork = 2
dserver = ds.example.net
"""


def text(n, value=b""):
    return value[:n].ljust(n, b"\0")


def ip(address):
    return struct.unpack(">I", socket.inet_aton(address))[0]


def packet(code, body=b""):
    return bytes([0x80, code, 0, 0]) + struct.pack(">H", 16 + len(body)) + bytes(10) + body


def receive_answer(sock, code, timeout_s=5.0):
    """The first offline datagram with this code, or None."""
    for data, source in h.receive_all(sock, first_timeout_s=timeout_s, quiet_s=0.3):
        if len(data) >= 16 and data[0] == 0x80 and data[1] == code:
            return data[16:], source
    return None


class OfflineProtocolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The address the camera moves to must exist in its namespace before it can bind there.
        subprocess.run(["ip", "netns", "exec", "camf", "ip", "addr", "add", MOVED_TO + "/24", "dev", "vcamf"],
                       check=True)
        cls.camsim = h.Camsim(SCENARIO, "-v", netns="camf")
        cls.answers = h.group_listener(ANSWER_GROUP, GROUP_PORT, PC)
        cls.client = h.client_socket(PC)

    @classmethod
    def tearDownClass(cls):
        cls.answers.close()
        cls.client.close()
        cls.camsim.stop()

    def ask(self, code, body=b"", source=CAMERA):
        """A request to the request group; the body of its answer on the answer group, which must
        come from the camera's offline port at the address given."""
        self.client.sendto(packet(code, body), (REQUEST_GROUP, GROUP_PORT))
        answer = receive_answer(self.answers, 0x81 if code == 0x02 else code | 0x80)
        self.assertIsNotNone(answer, f"no answer to 0x{code:02x}\n{self.camsim.stderr_text()}")
        self.assertEqual(answer[1], (source, UNICAST_PORT))
        return answer[0]

    def test_1_queries_by_serial(self):
        net = self.ask(0x02)
        self.assertEqual(len(net), 128)
        self.assertEqual(net[:20], text(20, SERIAL))
        # PPPoE address absent, DHCP not used, the address in use present.
        self.assertEqual(net[20:32], bytes([1, 0]) + bytes(4) + bytes([1, 1]) + socket.inet_aton(CAMERA))
        self.assertEqual(net[32], 1)  # static
        self.assertEqual(struct.unpack(">7I", net[36:64]),
                         (1, ip(CAMERA), ip("255.255.255.0"), ip("10.77.0.1"), ip("10.77.0.1"), ip("8.8.4.4"), 0))

        wifi = self.ask(0x29, text(32, SERIAL))
        self.assertEqual(wifi[:20], text(20, SERIAL))
        settings = wifi[56:284]
        self.assertEqual((settings[0], settings[2], settings[3]), (0, 1, 7))
        self.assertEqual(settings[4:36], text(32, b"HomeNet"))
        self.assertEqual(settings[152:216], text(64, b"home-key"))
        self.assertEqual((settings[216], settings[217]), (7, 4))
        self.assertEqual(wifi[26], 0)  # no web authentication
        survey_length = struct.unpack(">I", wifi[288:292])[0]
        self.assertEqual(survey_length, 36 + 4 + 2 * 48)
        self.assertEqual(len(wifi), 292 + survey_length)
        header, survey = wifi[292:328], wifi[328:]
        self.assertEqual((header[0], header[3], header[4:11]), (85, 7, b"HomeNet"))
        self.assertEqual(survey[0], 2)
        cafe = survey[4 + 48:4 + 96]
        self.assertEqual((cafe[6], cafe[7], cafe[8:12], cafe[40], cafe[41], cafe[44]), (40, 4, b"Cafe", 0, 0, 6))
        self.assertEqual(self.ask(0x2b, text(32, SERIAL)), wifi)

        three_g = self.ask(0x31, text(32, SERIAL))
        self.assertEqual(three_g[:35], text(32, SERIAL) + bytes([2, 0, 1]))
        self.assertEqual(three_g[35:], text(32, b"cmnet") + text(32, b"*99#") + bytes(64))
        status = self.ask(0x42, text(32, SERIAL))
        self.assertEqual(status, text(32, SERIAL) + struct.pack(">4I", 1, 64, 0, 2))
        dserver = self.ask(0x05)
        self.assertEqual(dserver, text(32, SERIAL) + bytes(6) + text(31, b"ds.example.net") + bytes(31))

        # Another serial number: not this camera's request.
        self.client.sendto(packet(0x31, text(32, b"SIM-OTHER")), (REQUEST_GROUP, GROUP_PORT))
        self.assertIsNone(receive_answer(self.answers, 0xb1, timeout_s=1.0))

    def test_2_set_requests_change_the_state(self):
        block = bytes([1, 2, 0, 1]) + text(32, b"internet") + text(32, b"#777") + text(32, b"card") + text(32, b"card")
        self.assertEqual(self.ask(0x30, text(32, SERIAL) + block), text(20, SERIAL) + b"\0")
        self.assertEqual(self.ask(0x31, text(32, SERIAL))[32:], bytes([2, 0, 1]) + block[4:])

        wifi = self.ask(0x29, text(32, SERIAL))
        settings = bytearray(wifi[56:284])
        settings[3], settings[4:36] = 4, text(32, b"Cafe")
        web_auth = struct.pack(">I", ip("10.0.0.1")) + text(20, b"ac") + text(20, b"guest") + text(10, b"pw")
        self.assertEqual(self.ask(0x2a, text(32, SERIAL) + wifi[32:56] + bytes(settings) + wifi[284:288] + web_auth),
                         text(20, SERIAL) + b"\0")
        changed = self.ask(0x29, text(32, SERIAL))
        self.assertEqual(changed[26], 1)
        self.assertEqual(changed[56 + 4:56 + 8], b"Cafe")
        self.assertEqual(changed[288:342], web_auth)

        # Firmware: a write request of six blocks, then only block 5: the write command's reports end
        # at the check with a transmission error.
        self.assertEqual(self.ask(0x36, text(20, SERIAL) + struct.pack(">I", 6 * 1024)), text(20, SERIAL) + b"\0")
        self.assertEqual(self.ask(0x37, text(20, SERIAL) + struct.pack(">I", 5) + bytes(1024)),
                         text(20, SERIAL) + struct.pack(">I", 5))
        self.client.sendto(packet(0x38, text(20, SERIAL)), (REQUEST_GROUP, GROUP_PORT))
        reports = [data[16:] for data, _ in h.receive_all(self.answers, first_timeout_s=5.0, quiet_s=0.5)
                   if len(data) >= 16 and data[1] == 0xb8]
        self.assertEqual(reports, [text(20, SERIAL) + bytes(r) for r in ([0, 0, 5, 0], [1, 0, 10, 0], [1, 1, 10, 4])])

    def test_3_new_wired_address_moves_the_camera(self):
        discovery = h.discovery_request(PC)
        self.assertIsNone(self.unicast(MOVED_TO, h.PLAIN_UNICAST_PORT, discovery, 0x90, 0x81, timeout_s=1.0))

        net = self.ask(0x02)
        body = text(32, SERIAL) + bytes([1]) + net[33:36] + net[36:40] + struct.pack(">I", ip(MOVED_TO)) \
            + net[44:64] + net[64:128]
        answer = self.ask(0x01, body)
        self.assertEqual(answer[40:44], socket.inet_aton(MOVED_TO))

        # Discovery and offline requests now reach the camera at its new address, and its group
        # answers leave from there.
        found = self.unicast(MOVED_TO, h.PLAIN_UNICAST_PORT, discovery, 0x90, 0x81)
        self.assertIsNotNone(found, self.camsim.stderr_text())
        self.assertEqual(found[8:12], CAMERA_ID)
        by_unicast = self.unicast(MOVED_TO, UNICAST_PORT, packet(0x02), 0x80, 0x81)
        self.assertIsNotNone(by_unicast, self.camsim.stderr_text())
        self.assertEqual(by_unicast[16 + 40:16 + 44], socket.inet_aton(MOVED_TO))
        self.assertEqual(self.ask(0x02, source=MOVED_TO)[40:44], socket.inet_aton(MOVED_TO))

    def unicast(self, address, port, datagram, magic, code, timeout_s=5.0):
        """Sends to the address and returns the first answer with this magic and code, or None."""
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.bind((PC, 0))
            s.sendto(datagram, (address, port))
            ready, _, _ = select.select([s], [], [], timeout_s)
            while ready:
                data = s.recv(4096)
                if len(data) >= 16 and data[0] == magic and data[1] == code:
                    return data
                ready, _, _ = select.select([s], [], [], timeout_s)
        return None


if __name__ == "__main__":
    unittest.main(verbosity=2)
