"""A private X server for window tests and benchmarks, started inside the test's own network
namespace: the windows under test draw there and the screen is read back with ffmpeg's x11grab.

    x = Xvfb()                       # DISPLAY for the windows: x.display
    pixels = x.grab(0, 0, 100, 50)   # rows of (r, g, b), every 4th pixel of every 4th row
    x.stop()
"""
import os
import select
import subprocess
import time


class Xvfb:
    """An X server on a display it picks itself, reachable only by the abstract socket of this network
    namespace (no TCP port, no socket file in the shared /tmp)."""

    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-nolisten", "unix", "-screen", "0",
                                         "1024x600x24"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        # The number ends with a newline; the pipe stays open while the server runs, as it may write.
        self._read_fd = read_fd
        text, deadline = b"", time.monotonic() + 15
        while not text.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_fd], [], [], 0.5)
            if ready:
                chunk = os.read(read_fd, 16)
                if not chunk:
                    break
                text += chunk
        number = text.decode().strip()
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def grab(self, x, y, width, height):
        """The screen area as rows of (r, g, b)."""
        raw = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "x11grab", "-video_size",
                              f"{width}x{height}", "-i", f"{self.display}+{x},{y}", "-frames:v", "1", "-f",
                              "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
        return [[tuple(raw[(row * width + col) * 3:(row * width + col) * 3 + 3]) for col in range(0, width, 4)]
                for row in range(0, height, 4)]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        os.close(self._read_fd)
