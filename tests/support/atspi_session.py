"""The desktop session a UI automation test drives the desktop program in: a session bus of the test's
own namespace with the accessibility bus on it, and the AT-SPI client (atspi_client.py) run against
an application through it."""
import json
import os
import subprocess
import sys
import time

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_client.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def atspi_python():
    """The python3 that has the distribution's pyatspi (a python of one's own may not)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([candidate, "-c", "import pyatspi"], capture_output=True).returncode == 0:
            return candidate
    raise AssertionError("no python3 with pyatspi: run scripts/install-deps.sh")


class SessionBus:
    """A session D-Bus of this namespace (its abstract socket is the namespace's own) with the
    accessibility bus launched on it, as a desktop session starts them."""

    def __init__(self, display):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            self.daemon.kill()
            raise AssertionError("dbus-daemon gave no address")
        self.env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:  # until the launcher answers for the accessibility bus
            answer = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                     "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True)
            if answer.returncode == 0 and "unix:" in answer.stdout:
                return
            time.sleep(0.2)
        self.stop()
        raise AssertionError("the accessibility bus did not start")

    def stop(self):
        for process in (self.launcher, self.daemon):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


def client(bus, app, role, name, timeout_s, *options):
    """What atspi_client.py found (and did) in the application, as a dict."""
    result = subprocess.run([atspi_python(), CLIENT, app, role, name, str(timeout_s), *options], env=bus.env,
                            capture_output=True, text=True, timeout=timeout_s + 60)
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return json.loads(result.stdout)
