"""A camera record forgotten while a command waits ends the command with the program's text: a host
that answers discovery a few times and then goes silent, never answering a request, is forgotten by
the device manager about 20 s later, while velmoractl firmware still waits for its version. The
command must then stop with "Camera Offline!" and exit 4, reading nothing of the freed record (the
sanitized build reports any such read)."""
import os
import socket
import struct
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

CAMERA_IP = "127.0.0.20"
CLIENT_IP = "127.0.0.1"
PLAIN_UNICAST_PORT = 8102
CAMERA_ID = bytes.fromhex("47300001")
SERIAL = "GONE-0001"
ANSWER_SECONDS = 8

h.require_private_namespace([CAMERA_IP])


def discovery_answer():
    """An answer to a discovery request: name, serial, flag "answers a unicast request", port 80."""
    body = bytearray(104)
    body[0:4] = b"Gone"
    body[32:32 + len(SERIAL)] = SERIAL.encode()
    body[52] = 0x02
    body[101] = 80
    header = bytes([0x90, 0x81, 0, 0]) + struct.pack(">HH", 16 + len(body), 0)
    return header + CAMERA_ID + socket.inet_aton(CLIENT_IP) + bytes(body)


class ForgottenCameraTest(unittest.TestCase):
    def test_firmware_ends_when_the_record_is_forgotten_during_its_wait(self):
        stop = threading.Event()

        def answer_then_fall_silent():
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.bind((CAMERA_IP, PLAIN_UNICAST_PORT))
                end = time.monotonic() + ANSWER_SECONDS
                while time.monotonic() < end and not stop.is_set():
                    s.sendto(discovery_answer(), (CLIENT_IP, PLAIN_UNICAST_PORT))
                    stop.wait(0.5)

        with tempfile.TemporaryDirectory() as folder:
            image = os.path.join(folder, "update.img")
            with open(image, "wb") as f:
                f.write(bytes(4096))
            camera = threading.Thread(target=answer_then_fall_silent)
            camera.start()
            try:
                started = time.monotonic()
                code, _, err = h.Velmoractl("firmware", "--image", image, SERIAL, "--wait", "90").finish(
                    timeout_s=120)
                elapsed = time.monotonic() - started
            finally:
                stop.set()
                camera.join()
        self.assertIn("Camera Offline!", err)
        self.assertEqual(code, 4, err)
        # Ended by the forgetting, not by the end of the wait.
        self.assertLess(elapsed, 80, err)


if __name__ == "__main__":
    unittest.main()
