"""velmoractl discover against camsim on loopback: every field of the camera tree for plain,
encrypted, multicast-only and unicast-only cameras and a recorder, the encrypt-only setting, and a
recorder whose child list grows."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

# garden answers only multicast, porch only unicast; gate and the recorder answer both. The start-up
# sweep reaches porch (127.0.0.40) last, so with --expect the run ends before the repeated search
# (after 3 s), and the last answer of gate and the recorder is the sweep's unicast one.
SCENARIO = """
seed = 3

[camera]
label = garden
address = 127.0.0.20
id = 47415244
namehex = 436166E920A3
serial = VMC100-0020
unicast = no
sd = yes
wifi = yes
framerange = yes
nas = 9
upnp = 0x13
upnpena = 1
recordflag = 1
dvipmode = 2
port = 8080
sequence = 1122334455667788

[camera]
label = gate
address = 127.0.0.21
id = 47415445
name = Tor Süd 東
nameform = utf8
serial = VMC200-0021
channel = encrypted
3g = yes
upnp = 1
recordflag = 3
encryptversion = 1
dvipmode = 7
port = 81
sequence = 8877665544332211
password = demo

[camera]
label = recorder
address = 127.0.0.22
id = 4E565200
name = Recorder
serial = VMR400-0022
sd = yes
recordflag = 2
port = 82
sequence = 0102030405060708
password = 1234
children = 3

[child]
name = Hall
recordflag = 1
password = kid

[child]
id = 4E5652A0
name = Küche
nameform = utf8

[camera]
label = porch
address = 127.0.0.40
id = 504F5243
name = Porch
multicast = no
"""

EXPECTED_COUNT = 7  # 4 cameras and 3 children
# The last answer decides: a multicast answer clears reachedByUnicast, a unicast one sets it.
EITHER = object()


def flags(**values):
    result = {"sd": False, "wifi": False, "3g": False, "nas": False, "frameRange": False, "upnp": 0,
              "recordFlag": 0, "dvipMode": 5, "encryptVersion": 0, "password": False}
    result.update(values)
    return result


def camera(camera_id, name, serial, address, **values):
    result = {"id": camera_id, "name": name, "serial": serial, "address": address, "port": 80,
              "kind": "single", "channel": "plain", "multicast": True, "unicast": True,
              "reachedByUnicast": True, "interface": "127.0.0.1", "flags": flags(), "children": []}
    result.update(values)
    return result


def recorder_child(camera_id, name, serial, recordflag, password):
    return camera(camera_id, name, serial, "127.0.0.22", port=82, kind="child",
                  flags=flags(sd=True, recordFlag=recordflag, password=password))


GARDEN = camera("47415244", "Café £", "VMC100-0020", "127.0.0.20", port=8080, unicast=False,
                reachedByUnicast=False,
                flags=flags(sd=True, wifi=True, nas=True, frameRange=True, upnp=3, recordFlag=1, dvipMode=1))
GATE = camera("47415445", "Tor Süd 東", "VMC200-0021", "127.0.0.21", port=81, channel="encrypted",
              flags=flags(**{"3g": True}, upnp=1, recordFlag=3, dvipMode=7, encryptVersion=1, password=True))
RECORDER = camera("4E565200", "Recorder", "VMR400-0022", "127.0.0.22", port=82, kind="parent",
                  flags=flags(sd=True, recordFlag=2, password=True),
                  children=[recorder_child("4E565201", "Hall", "VMR400-0022-C01", 1, True),
                            recorder_child("4E5652A0", "Küche", "VMR400-0022-C02", 0, False),
                            recorder_child("4E565203", "Recorder CH3", "VMR400-0022-C03", 0, False)])
PORCH = camera("504F5243", "Porch", "SIM504F5243", "127.0.0.40", multicast=False)


class DiscoveryFieldsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.camsim = h.Camsim(SCENARIO)

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()

    def assert_camera(self, actual, expected):
        label = expected["id"]
        self.assertEqual(set(actual), set(expected), label)
        for key, value in expected.items():
            if key == "children":
                self.assertEqual([c["id"] for c in actual[key]], [c["id"] for c in value], label)
                for actual_child, expected_child in zip(actual[key], value):
                    self.assert_camera(actual_child, expected_child)
            elif value is EITHER:
                self.assertIsInstance(actual[key], bool, f"{label} {key}")
            else:
                self.assertEqual(actual[key], value, f"{label} {key}")

    def test_every_camera_with_its_fields(self):
        cameras = h.by_id(h.discover(EXPECTED_COUNT))
        expected = [GARDEN, GATE, RECORDER, PORCH]
        self.assertEqual(sorted(cameras), sorted(c["id"] for c in expected))
        for camera_expected in expected:
            with self.subTest(camera=camera_expected["id"]):
                self.assert_camera(cameras[camera_expected["id"]], camera_expected)

    def test_without_capture_a_short_search_finds_every_camera(self):
        # The sockets read the first answers at once: nothing waits for a capture receiver that is not
        # there. (A socket that waited would hear nothing in these 4 s: it waited 5 s from the first answer.)
        cameras = h.by_id(h.discover(EXPECTED_COUNT, 4, extra=("--no-capture",)))
        self.assertEqual(sorted(cameras), sorted(c["id"] for c in (GARDEN, GATE, RECORDER, PORCH)))

    def test_encrypt_setting_ignores_plain_cameras(self):
        # No --expect: the run must outlast the sweep and one repeated search to show that no plain
        # camera gets in. The repeated search's answers come in either order.
        code, out, err = h.run_velmoractl("discover", "--wait", "4", "--json", ini="[ENCRYPT]\nencrypt=1\n")
        self.assertEqual(code, 0, err)
        cameras = json.loads(out)["cameras"]
        self.assertEqual([c["id"] for c in cameras], [GATE["id"]])
        self.assert_camera(cameras[0], dict(GATE, reachedByUnicast=EITHER))


GROWING_RECORDER = """
[camera]
label = nvr
address = 127.0.0.30
id = 4E565231
name = NVR
serial = NVR-0030
channel = encrypted
sequence = 0102030405060708
password = 1234
children = 4
growafter = 2
growto = 8

[child]
name = Front door
recordflag = 1
"""


class GrowingRecorderTest(unittest.TestCase):
    def test_child_list_grows_from_4_to_8(self):
        camsim = h.Camsim(GROWING_RECORDER, "--stats")
        try:
            cameras = h.discover(9)
        finally:
            stats = h.parse_stats(camsim.stop())
        self.assertGreaterEqual(stats["nvr"]["answers"], 3)  # 4 children twice, then 8
        self.assertEqual(len(cameras), 1)
        nvr = cameras[0]
        self.assertEqual((nvr["kind"], nvr["channel"], nvr["flags"]["password"]),
                         ("parent", "encrypted", True))
        children = nvr["children"]
        self.assertEqual([c["id"] for c in children], [f"4E5652{0x31 + n:02X}" for n in range(1, 9)])
        self.assertEqual([c["name"] for c in children], ["Front door"] + [f"NVR CH{n}" for n in range(2, 9)])
        self.assertEqual([c["serial"] for c in children], [f"NVR-0030-C0{n}" for n in range(1, 9)])
        self.assertEqual([c["flags"]["recordFlag"] for c in children], [1] + [0] * 7)
        self.assertEqual({(c["kind"], c["address"], c["channel"]) for c in children},
                         {("child", "127.0.0.30", "encrypted")})


if __name__ == "__main__":
    unittest.main(verbosity=2)
