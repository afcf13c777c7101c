"""The base of the tests that drive the desktop program from outside: each test gets a private X server
(Xvfb), a session bus with the accessibility bus on it (SessionBus) and a scratch folder, and starts
velmora there with a settings file of its own; the AT-SPI client finds and works its controls."""
import os
import subprocess
import tempfile
import time
import unittest

from atspi_session import SessionBus, find
from xvfb import Xvfb


class DesktopTestCase(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb()
        self.bus = SessionBus(self.x.display)
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.bus.stop()
        self.x.stop()
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def client(self, role, name, timeout_s, *options):
        """What the AT-SPI client found (and did) in the program: see atspi_client.py."""
        return find(self.bus.env, "velmora", role, name, timeout_s, *options)

    def found(self, role, name, *options, timeout_s=30):
        """Like client, and the accessible must turn up."""
        found = find(self.bus.env, "velmora", role, name, timeout_s, *options)
        self.assertTrue(found["found"], f"{role} {name!r} {options}: {found}")
        return found

    def wait_for(self, what, check, timeout_s):
        """check()'s first true value within the time; the test fails with what otherwise."""
        deadline = time.monotonic() + timeout_s
        while True:
            value = check()
            if value or time.monotonic() > deadline:
                self.assertTrue(value, what)
                return value
            time.sleep(0.5)

    def start_velmora(self, ini="", log_level=1, stderr=subprocess.PIPE):
        """velmora in English on the loopback interface, with the settings file's further sections."""
        config, run = self.path("config"), self.path("run")
        os.makedirs(config)
        with open(os.path.join(config, "Velmora.ini"), "w") as f:
            f.write("[LANGUAGE]\nID=9\n" + ini)
        os.makedirs(run, 0o700)
        env = dict(self.bus.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=run, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   VELMORA_LOG_STDERR="1")
        return subprocess.Popen([os.path.join(os.environ["VELMORA_BUILD"], "velmora"), "--interface", "127.0.0.1",
                                 "--config-dir", config, "--log-level", str(log_level)], env=env,
                                stdout=subprocess.DEVNULL, stderr=stderr)

    @staticmethod
    def stop_velmora(velmora):
        """Ends the program (killed when it does not end in 15 s); its standard error as text."""
        velmora.terminate()
        try:
            _, err = velmora.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            velmora.kill()
            _, err = velmora.communicate()
        return (err or b"").decode(errors="replace")
