"""Discovery on a PC with two interfaces on two LANs (netns-run.sh --topology twolan): each camera is
listed with the PC address of its own LAN as its interface: one found by multicast, one only by the
sweep of LAN 2, and one whose address lies in a foreign subnet on LAN 1, which only the multicast
search reaches."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace(topology="twolan")

PC_LAN1, PC_LAN2 = "192.168.10.2", "192.168.20.2"

# (namespace, camera address, id, answers multicast, PC address of the camera's LAN)
CAMERAS = [
    ("cam1", "192.168.10.50", "C0A80A32", True, PC_LAN1),
    ("cam2", "192.168.20.50", "C0A81432", False, PC_LAN2),
    ("camf", "10.77.0.9", "0A4D0009", True, PC_LAN1),
]


def scenario(namespace, address, camera_id, multicast):
    return (f"[camera]\nlabel = {namespace}\naddress = {address}\nid = {camera_id}\nname = In {namespace}\n"
            f"multicast = {'yes' if multicast else 'no'}\n")


class TwoLanDiscoveryTest(unittest.TestCase):
    def test_cameras_of_both_lans_and_a_foreign_subnet(self):
        camsims = []
        try:
            for namespace, address, camera_id, multicast, _ in CAMERAS:
                camsims.append(h.Camsim(scenario(namespace, address, camera_id, multicast), netns=namespace))
            # cam2 comes in when the sweep of LAN 2 reaches host 50, after about 2.5 s.
            cameras = h.by_id(h.discover(len(CAMERAS), interfaces=(PC_LAN1, PC_LAN2)))
        finally:
            for camsim in camsims:
                camsim.stop()
        self.assertEqual(sorted(cameras), sorted(camera[2] for camera in CAMERAS))
        for namespace, address, camera_id, multicast, interface in CAMERAS:
            with self.subTest(camera=namespace):
                camera = cameras[camera_id]
                self.assertEqual(
                    (camera["name"], camera["address"], camera["interface"], camera["multicast"]),
                    (f"In {namespace}", address, interface, multicast))
        swept = cameras["C0A81432"]
        self.assertEqual((swept["unicast"], swept["reachedByUnicast"]), (True, True))


if __name__ == "__main__":
    unittest.main(verbosity=2)
