"""velmoractl set and get against camsim: each setting of the README table is set, read back by the
set itself and again by a separate get; the camsim -v log shows the set request went out. Invalid
values are refused with exit code 6 and the log shows no set request. The password change (old and
new password on standard input) is seen in the verifier of later discovery answers (DES from
openssl). The actions: PTZ moves and go to preset with the command words of the PTZ page, and the
reboot, after which the camera is silent for a while and then answers again."""
import os
import re
import socket
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

CHALLENGE = bytes.fromhex("0102030405060708")

SCENARIO = f"""
[camera]
label = cam
address = 127.0.0.20
id = 0A000014
name = Settings
serial = VM-SET-0020
wifi = yes
3g = yes
presets = 4
preset = 1 Door
wifienable = no
timeformat = 0x81
ratecontrol = 1
wifissid = HomeNet
wifiscan = HomeNet:0:0:90:11|Cafe:7:4:60:6
3gapn = cmnet
3gtel = *99#

[camera]
label = vault
address = 127.0.0.21
id = 56415531
serial = VM-VAULT-0021
channel = encrypted
sequence = {CHALLENGE.hex()}
password = 1234

[camera]
label = boot
address = 127.0.0.23
id = 0A000017
rebootsilence = 6000
"""

CAM, VAULT, BOOT = "0A000014", "56415531", "0A000017"

# The camsim -v line of each set request (LABEL: ...).
SET_LINE = {
    "name": r"cam: name set to",
    "clock": r"cam: viewer command 0x08000000",
    "time-format": r"cam: viewer command 0x80000001, P1 0x00000002",
    "rtsp": r"cam: viewer command 0x80000080, P1 0x00000004",
    "network": r"cam: <- offline set network parameters",
    "wifi": r"cam: <- offline Wi-Fi set",
    "3g": r"cam: <- offline 3G set",
    "rtmp": r"cam: <- RTMP set",
    "camera-port": r"cam: camera port (set to|operation)",
    "dome": r"cam: dome address",
    "preset-name": r"cam: preset \d+ name",
    "patrol": r"cam: patrol schedule (set|operation)",
    "ptz": r"cam: PTZ last action",
    "preset": r"cam: PTZ last action",
    "password": r"vault: <- password change",
}

RTMP_A, RTMP_B = "rtmp://127.0.0.1/live/a", "rtmp://127.0.0.1/live/b"


def clock_near(t):
    return "05:06:07" <= t < "05:08:00"  # the camera clock runs on from the time set


# (setting, set values, standard input, {path in the value: expected value or predicate})
ROUND_TRIPS = [
    ("name", ["Front", "Door"], None, {"": "Front Door"}),
    ("name", ["Küche 東"], None, {"": "Küche 東"}),
    ("clock", ["2027-03-04 05:06:07"], None, {"cameraDate": "2027-03-04", "cameraTime": clock_near}),
    # A new format keeps the hidden clock hidden.
    ("time-format", ["3"], None, {"value": 0x83, "format": 3, "timeShown": False}),
    ("rtsp", ["main", "resolution=5", "fps=20", "bitrate=800"], None,
     {"main.resolution": 5, "main.frameRate": 20, "main.bitrateKbps": 800, "main.videoFormat": 1,
      "sub.resolution": 4, "sub.frameRate": 15, "sub.bitrateKbps": 256, "authentication": True,
      # the rate-control flag of the video report, in both stream words
      "main.rateControl": True, "sub.rateControl": True}),
    ("rtsp", ["sub", "fps=10", "auth=0"], None,
     {"sub.frameRate": 10, "sub.bitrateKbps": 256, "main.frameRate": 20, "main.bitrateKbps": 800,
      "authentication": False}),
    ("network", ["mask=255.255.0.0", "gateway=127.0.0.254", "dns=127.0.0.53", "dns2=127.0.0.54"], None,
     {"connection": "static", "address": "127.0.0.20", "netmask": "255.255.0.0", "gateway": "127.0.0.254",
      "primaryDns": "127.0.0.53", "secondaryDns": "127.0.0.54"}),
    # A surveyed network lends its security to the settings; an unknown one keeps no key.
    ("wifi", ["enable=1", "ssid=Cafe", "key=-"], "cafe-key-123\n",
     {"enabled": True, "ssid": "Cafe", "authMode": "wpa2Psk", "encryptType": "aes", "key.set": True}),
    ("wifi", ["ssid=Elsewhere", "key=-"], "other-key\n",
     {"enabled": True, "ssid": "Elsewhere", "key.set": False}),
    ("3g", ["apn=internet", "dial=#777", "user=card", "password=-"], "card-pw\n",
     {"apn": "internet", "dialNumber": "#777", "account": "card", "password.set": True}),
    ("rtmp", ["url1=" + RTMP_A, "enable1=1"], None,
     {"0.url": RTMP_A, "0.enabled": True, "1.url": "", "1.enabled": False}),
    ("rtmp", ["url2=" + RTMP_B, "enable2=1", "enable1=0"], None,
     {"0.url": RTMP_A, "0.enabled": False, "1.url": RTMP_B, "1.enabled": True}),
    ("camera-port", ["7000"], None, {"port": 7000}),
    ("dome", ["12", "19200"], None, {"address": 12, "baudRate": 19200}),
    ("preset-name", ["3", "Gate"], None,
     {"": lambda presets: {"number": 3, "name": "Gate"} in presets
      and {"number": 1, "name": "Door"} in presets}),
    ("patrol", ["enable=1", "group=1:1,2,3", "range=1:08:00-12:30", "range=2:13:00-14:00"], None,
     {"enabled": True, "groups": [{"number": 1, "presets": [1, 2, 3]}],
      "timeRanges": [{"group": 1, "start": "08:00", "end": "12:30"},
                     {"group": 2, "start": "13:00", "end": "14:00"}]}),
]

# (setting, values, standard input): each is refused before anything is sent.
INVALID = [
    ("name", [" leading blank"], None),
    ("clock", ["2027-13-01 00:00:00"], None),
    ("clock", ["yesterday"], None),
    ("time-format", ["6"], None),
    ("rtsp", ["main", "fps=0"], None),
    ("rtsp", ["main", "resolution=10"], None),
    ("rtsp", ["third", "fps=10"], None),
    ("rtsp", ["main", "bitrate=70000"], None),
    ("rtsp", ["sub", "bitrate=10001"], None),
    ("rtsp", ["main", "bitrate=0"], None),
    ("network", ["ip=300.1.1.1"], None),
    ("network", ["ip=0.0.0.0"], None),
    ("wifi", ["ssid="], None),
    ("3g", ["apn="], None),
    ("rtmp", ["enable1=1", "url1="], None),
    ("rtmp", ["url2=rtmp://" + "x" * 120], None),
    ("camera-port", ["3478"], None),
    ("camera-port", ["7998"], None),
    ("dome", ["33", "9600"], None),
    ("dome", ["1", "1234"], None),
    ("preset-name", ["2", "a-name-of-16-byte"], None),
    ("patrol", ["range=1:12:00-08:00"], None),
    ("ptz", ["jump"], None),
    ("preset", ["two"], None),
    ("preset", ["0"], None),
    ("preset", ["99"], None),
    ("preset-name", ["0", "X"], None),
    ("preset-name", ["5", "X"], None),
    ("name", ["n" * 33], None),
    ("password", [], "9999\nnew\n"),
]
# velmoractl names the value it refuses (the window's range text speaks of ports).
REFUSAL_TEXTS = {
    ("dome", ("33", "9600")): "the dome address is from 0 to 32",
    ("rtsp", ("main", "fps=0")): "the frame rate is from 1 to 127",
    ("rtsp", ("main", "resolution=10")): "the resolution is from 0 to 9",
    ("rtsp", ("main", "bitrate=70000")): "the bit rate is from 1 to 10000",
    ("rtsp", ("sub", "bitrate=10001")): "the bit rate is from 1 to 10000",
    ("rtsp", ("main", "bitrate=0")): "the bit rate is from 1 to 10000",
    ("preset", ("99",)): "the preset number is from 1 to 4",
    ("preset-name", ("5", "X")): "the preset number is from 1 to 4",
    ("name", ("n" * 33,)): "the name is longer than 32 characters",
}

# The command words of the PTZ page: (action << 16) | (speed << 8) | speed, stop 0, go to preset
# 0xC0070000 | N.
ACTIONS = [
    ("ptz", ["up"], "move (command 0x40080505)"),
    ("ptz", ["left", "7"], "move (command 0x40040707)"),
    ("ptz", ["right", "255"], "move (command 0x4002FFFF)"),
    ("ptz", ["down", "0"], "move (command 0x40100000)"),
    ("ptz", ["stop"], "stop (command 0x00000000)"),
    ("preset", ["3"], "go to preset (command 0xC0070003)"),
]


def lookup(value, path):
    for key in path.split(".") if path else ():
        value = value[int(key)] if isinstance(value, list) else value[key]
    return value


def discovered_verifier(address, encrypted):
    """The password verifier of the camera's discovery answer (bytes 76..91 of the body)."""
    port = h.ENC_UNICAST_PORT if encrypted else h.PLAIN_UNICAST_PORT
    with h.client_socket("127.0.0.1") as s:
        request = h.discovery_request("127.0.0.1")
        s.sendto(h.packet_cipher(request) if encrypted else request, (address, port))
        answers = h.receive_all(s, first_timeout_s=3.0, quiet_s=0.3)
    assert len(answers) == 1, answers
    datagram = h.packet_cipher(answers[0][0], decrypt=True) if encrypted else answers[0][0]
    assert datagram[1] == 0x81, datagram.hex()
    return datagram[16 + 76:16 + 92]


def expected_verifier(password):
    key = password.encode().ljust(16, b"\0")
    return h.des_ecb(key[:8], CHALLENGE) + h.des_ecb(key[8:], CHALLENGE)


class SettingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.camsim = h.Camsim(SCENARIO, "-v")

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()

    def log_mark(self):
        return len(self.camsim.stderr_text())

    def log_since(self, mark):
        return self.camsim.stderr_text()[mark:]

    def wait_for_log(self, mark, pattern, timeout_s=5.0):
        """The first log line after mark that matches, waiting up to timeout_s for it."""
        deadline = time.monotonic() + timeout_s
        while True:
            match = re.search(".*" + pattern + ".*", self.log_since(mark))
            if match or time.monotonic() > deadline:
                return match and match.group(0)
            time.sleep(0.05)

    def velmoractl(self, *args, stdin=None):
        return h.run_json(*args, "--wait", "15", stdin=stdin)

    def check_value(self, value, expected, label):
        for path, want in expected.items():
            got = lookup(value, path)
            if callable(want):
                self.assertTrue(want(got), f"{label} {path}: {got!r}")
            else:
                self.assertEqual(got, want, f"{label} {path}")

    def test_set_then_get_round_trips(self):
        for setting, values, stdin, expected in ROUND_TRIPS:
            with self.subTest(setting=setting, values=values):
                mark = self.log_mark()
                code, result, err = self.velmoractl("set", CAM, setting, *values, stdin=stdin)
                self.assertEqual(code, 0, err)
                self.assertEqual((result["camera"], result["setting"]), (CAM, setting))
                self.check_value(result["value"], expected, "set")
                code, result, err = self.velmoractl("get", CAM, setting)
                self.assertEqual(code, 0, err)
                self.check_value(result["value"], expected, "get")
                self.assertTrue(re.search(SET_LINE[setting], self.log_since(mark)), SET_LINE[setting])
        # The name shows in discovery too.
        self.assertEqual(h.by_id(h.discover(3))[CAM]["name"], "Küche 東")

    def test_invalid_values_are_refused_and_not_sent(self):
        mark = self.log_mark()
        for setting, values, stdin in INVALID:
            with self.subTest(setting=setting, values=values):
                target = VAULT if setting == "password" else CAM
                code, out, err = h.run_velmoractl("set", target, setting, *values, "--wait", "15",
                                                  stdin=stdin)
                self.assertEqual((code, out), (6, ""), err)
                self.assertTrue(err.startswith(f"velmoractl: set {setting}: "), err)
                self.assertIn(REFUSAL_TEXTS.get((setting, tuple(values)), ""), err)
        # A last run that camsim answers: every datagram of the refused runs has been read by now.
        self.assertEqual(self.velmoractl("get", CAM, "time-format")[0], 0)
        log = self.log_since(mark)
        for setting in sorted({case[0] for case in INVALID}):
            self.assertIsNone(re.search(SET_LINE[setting], log), setting)

    def test_wifi_key_is_reported_when_it_cannot_be_applied(self):
        # (SSID, the note expected): a surveyed network takes the key, an unknown one cannot.
        for ssid, note in (("Cafe", False), ("Elsewhere", True)):
            with self.subTest(ssid=ssid):
                code, out, err = h.run_velmoractl("set", CAM, "wifi", "ssid=" + ssid, "key=-", "--wait", "15",
                                                  stdin="a-key-1234\n")
                self.assertEqual(code, 0, err)
                self.assertEqual("the key was not applied" in err, note, err)
                self.assertIn(f"key.set={'false' if note else 'true'}", out)

    def test_names_reach_the_terminal_escaped(self):
        code, out, err = h.run_velmoractl("set", CAM, "name", "a\x1b[31mb\tc", "--wait", "15")
        self.assertEqual((code, out), (0, "name: a\\x1B[31mb\\x09c\n"), err)

    def test_password_change_shows_in_the_verifier(self):
        self.assertEqual(discovered_verifier("127.0.0.21", encrypted=True), expected_verifier("1234"))
        mark = self.log_mark()
        code, out, err = h.run_velmoractl("set", VAULT, "password", "--wait", "15", stdin="1234\nnew-pass\n")
        self.assertEqual(code, 0, err)
        self.assertNotIn("new-pass", out + err)
        self.assertIsNotNone(self.wait_for_log(mark, SET_LINE["password"]))
        self.assertEqual(discovered_verifier("127.0.0.21", encrypted=True), expected_verifier("new-pass"))
        code, result, err = self.velmoractl("get", VAULT, "time-format")
        self.assertEqual((code, result["value"]["value"]), (0, 0), err)
        # Back to the first password; the old one is now refused by velmoractl itself.
        self.assertEqual(h.run_velmoractl("set", VAULT, "password", "--wait", "15", stdin="1234\nx\n")[0], 6)
        code, _, err = h.run_velmoractl("set", VAULT, "password", "--wait", "15", stdin="new-pass\n1234\n")
        self.assertEqual(code, 0, err)
        self.assertEqual(discovered_verifier("127.0.0.21", encrypted=True), expected_verifier("1234"))

    def test_ptz_and_preset_actions(self):
        for setting, values, action in ACTIONS:
            with self.subTest(setting=setting, values=values):
                mark = self.log_mark()
                code, out, err = h.run_velmoractl("set", CAM, setting, *values, "--wait", "15")
                self.assertEqual((code, out, err), (0, f"sent to {CAM}: {' '.join([setting, *values])}\n", ""))
                line = self.wait_for_log(mark, SET_LINE[setting])
                self.assertIsNotNone(line)
                self.assertTrue(line.endswith("PTZ last action: " + action), line)

    def test_reboot_silences_the_camera_for_a_while(self):
        mark = self.log_mark()
        code, result, err = self.velmoractl("set", BOOT, "reboot")
        self.assertEqual((code, result["setting"], result["sent"]), (0, "reboot", True), err)
        self.assertIsNotNone(self.wait_for_log(mark, r"boot: reboots: silent for 6000 ms"))
        code, _, err = h.run_velmoractl("get", BOOT, "camera-port", "--wait", "2")
        self.assertEqual(code, 4, err)
        self.assertIsNotNone(self.wait_for_log(mark, r"boot: rebooting: ignores a \w+ request"))
        code, result, err = self.velmoractl("get", BOOT, "camera-port")
        self.assertEqual((code, result["value"]["port"]), (0, 6000), err)

    def test_command_line_errors(self):
        for args in (("get", CAM, "reboot"), ("get", CAM, "colour"), ("set", CAM, "colour", "1"),
                     ("get", CAM, "name", "extra")):
            with self.subTest(args=args):
                self.assertEqual(h.run_velmoractl(*args, "--wait", "2")[:2], (2, ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
