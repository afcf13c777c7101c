"""velmoractl on a PC with a camera in a foreign subnet (netns-run.sh --topology twolan: the camera
at 10.77.0.9/24 in namespace camf on LAN 1, the PC at 192.168.10.2): the camera is found by
multicast only, read and configured by serial number through the offline protocol, given an address
of LAN 1 by `set CAMERA network`, and then found there by the sweep of LAN 1 and fully asked by
`info`."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(topology="twolan")

PC = "192.168.10.2"
OLD, NEW = "10.77.0.9", "192.168.10.77"
CAMERA_ID, SERIAL = "0A4D0009", "VM-FOREIGN-0009"

# The PC cannot reach 10.77.0.9 by unicast, so the camera does not ask to be addressed that way.
SCENARIO = f"""[camera]
label = camf
address = {OLD}
id = {CAMERA_ID}
name = Foreign
serial = {SERIAL}
reachflag = no
3g = yes
netmask = 255.255.255.0
gateway = 10.77.0.1
3gapn = cmnet
3gtel = *99#
"""


def velmoractl(*args):
    return h.run_json(*args, interfaces=(PC,))


class ForeignSubnetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The address the camera moves to must exist in its namespace before it can bind there.
        subprocess.run(["ip", "netns", "exec", "camf", "ip", "addr", "add", NEW + "/24", "dev", "vcamf"],
                       check=True)
        cls.camsim = h.Camsim(SCENARIO, netns="camf")

    @classmethod
    def tearDownClass(cls):
        cls.camsim.stop()

    def assert_listed(self, wait_args, address, unicast):
        code, result, err = velmoractl("discover", *wait_args)
        self.assertEqual(code, 0, err)
        [camera] = result["cameras"]
        self.assertEqual((camera["id"], camera["serial"], camera["interface"]), (CAMERA_ID, SERIAL, PC))
        self.assertEqual((camera["address"], camera["multicast"], camera["unicast"]),
                         (address, True, unicast))

    def test_moved_into_the_pc_subnet_by_serial(self):
        self.assert_listed(("--expect", "1", "--wait", "10"), OLD, unicast=False)

        code, result, err = velmoractl("get", SERIAL, "network", "--wait", "10")
        self.assertEqual(code, 0, err)
        self.assertEqual((result["value"]["address"], result["value"]["gateway"]), (OLD, "10.77.0.1"))
        code, result, err = velmoractl("set", SERIAL, "3g", "apn=foreign", "--wait", "10")
        self.assertEqual(code, 0, err)
        self.assertEqual((result["value"]["apn"], result["value"]["dialNumber"]), ("foreign", "*99#"))

        code, result, err = velmoractl("set", SERIAL, "network", f"ip={NEW}", "mask=255.255.255.0",
                                       "gateway=192.168.10.1", "--wait", "20")
        self.assertEqual(code, 0, err + self.camsim.stderr_text())
        self.assertEqual((result["value"]["address"], result["value"]["netmask"], result["value"]["gateway"]),
                         (NEW, "255.255.255.0", "192.168.10.1"))

        # The sweep of LAN 1 reaches the new address after a few seconds: the run lasts long enough.
        self.assert_listed(("--wait", "8"), NEW, unicast=True)
        code, info, err = velmoractl("info", SERIAL, "--wait", "20")
        self.assertEqual((code, info["address"], info["missing"]), (0, NEW, []), err)
        self.assertEqual((info["netParam"]["address"], info["threeG"]["apn"]), (NEW, "foreign"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
