"""velmoractl info against camsim: the whole query plan of a single camera, of a recorder and its
children (a child is asked only its per-channel queries, the camera-wide sections stay on the
recorder), of a camera with Wi-Fi and 3G (the offline answers by serial number) and of a child named
on its own. Each case checks that nothing is missing and that the values are the scenario's, not
defaults. Cameras are named by address, id and serial number."""
import itertools
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

# Type 20 is a TYPE_D model (9900 sensor query), 41 a TYPE_M one (9P031 sensor query).
CAMERA_TYPES = "[TYPE_D]\nVM-D100=20\n[TYPE_M]\nVM-M200=41\n"

SCENARIO = """
[camera]
label = single
address = 127.0.0.20
id = 0A000014
name = Single
serial = VM-SINGLE-0020
sd = yes
framerange = yes
framerates = 5,10,15,25
cameratype = 20
firmware = V7.1.2.3
cameraport = 6200
timezone = 60
presets = 4
timeformat = 2
sdcapacity = 15000
netmask = 255.0.0.0
gateway = 127.0.0.254

[camera]
label = recorder
address = 127.0.0.21
id = 4E565200
name = Recorder
serial = VMR-0021
channel = encrypted
sequence = 0102030405060708
password = 1234
cameratype = 41
firmware = NVR-4.0
sd = yes
children = 2

[child]
name = Hall
videoformat = 2
timeformat = 0x81
sdcapacity = 3000

[camera]
label = mobile
address = 127.0.0.22
id = 0A000016
name = Mobile
serial = VM-MOBILE-0022
wifi = yes
3g = yes
wifienable = yes
wifissid = HomeNet
wifiauth = 7
wifiencrypt = 4
wifilink = 70
wifiscan = HomeNet:7:4:90:11|Cafe:0:0:40:6
3gconnect = 3g
3gapn = cmnet
3gtel = *99#
3gsignal = 64
3gnetwork = 3
"""

CAMERA_WIDE = ("capability", "volume", "version", "upnp", "cameraPort", "netParam", "ntp", "patrolSchedule")

# (target, kind, {section.key...: value}, sections that must be absent, child count)
CASES = [
    ("127.0.0.20", "single",
     {"id": "0A000014", "capability.categoryName": "TYPE_D", "sensor.9900.ab": 128,
      "version.firmware": "V7.1.2.3", "frameRange.frameRates": [5, 10, 15, 25], "cameraPort.port": 6200,
      "ntp.timeZoneMinutes": 60, "preset.count": 4, "timeFormat.value": 2, "sdInfo.capacityMB": 15000,
      "videoReport.frameRate": 30, "netParam.netmask": "255.0.0.0", "netParam.gateway": "127.0.0.254"},
     ("wifi", "threeG", "threeGStatus"), 0),
    ("4E565200", "parent",
     {"serial": "VMR-0021", "channel": "encrypted", "flags.password": True,
      "capability.categoryName": "TYPE_M", "version.firmware": "NVR-4.0", "netParam.address": "127.0.0.21"},
     ("timeFormat", "sdInfo", "recordSD", "motion", "mail"), 2),
    ("VM-MOBILE-0022", "single",
     {"wifi.enabled": True, "wifi.ssid": "HomeNet", "wifi.authMode": "wpa2Psk", "wifi.encryptType": "aes",
      "wifi.link.quality": 70, "threeG.connectType": "3g", "threeG.apn": "cmnet", "threeG.dialNumber": "*99#",
      "threeGStatus.signal": 64, "threeGStatus.network": "4G"},
     (), 0),
    ("VMR-0021-C01", "child",
     {"id": "4E565201", "name": "Hall", "timeFormat.value": 0x81, "timeFormat.timeShown": False,
      "sdInfo.capacityMB": 3000, "videoReport.frameRate": 30,
      # a channel takes its recorder's category (TYPE_M), so its format is not forced to 1
      "videoReport.videoFormat": 2},
     CAMERA_WIDE, 0),
]


def lookup(record, path):
    for key in path.split("."):
        record = record[key]
    return record


class InfoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.camsim = h.Camsim(SCENARIO)

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()

    def test_query_plan_completes(self):
        # Without packet capture (a user without capture rights) every answer comes through the sockets.
        for (target, kind, values, absent, child_count), capture in itertools.product(CASES, (True, False)):
            with self.subTest(camera=target, capture=capture):
                options = () if capture else ("--no-capture",)
                code, info, err = h.run_json(*options, "info", target, "--wait", "20", camera_types=CAMERA_TYPES)
                self.assertIsNotNone(info, err)
                self.assertEqual((code, info["kind"], info["missing"]), (0, kind, []), err)
                for path, value in values.items():
                    self.assertEqual(lookup(info, path), value, path)
                for section in absent:
                    self.assertNotIn(section, info)
                self.assertEqual(len(info["children"]), child_count)
                for child in info["children"]:
                    self.assertEqual((child["kind"], child["missing"]), ("child", []), child["id"])
                    self.assertIn("rtsp", child)
                    self.assertEqual([s for s in CAMERA_WIDE if s in child], [], child["id"])
                if kind == "parent":
                    self.assertEqual([s for s in CAMERA_WIDE if s not in info], [])

    def test_unknown_camera_is_not_found(self):
        code, out, err = h.run_velmoractl("info", "0A0000FF", "--wait", "2")
        self.assertEqual((code, out), (4, ""))
        self.assertIn("camera not found: 0A0000FF", err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
