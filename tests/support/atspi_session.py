"""Driving the desktop program through AT-SPI from a test: a session D-Bus of the test's own network
namespace (its abstract socket is the namespace's own) with the accessibility bus launched on it, as
a desktop session starts them, and the automation client (atspi_client.py) run against it.

    bus = SessionBus(x.display)      # bus.env: DISPLAY and DBUS_SESSION_BUS_ADDRESS for the children
    found = find(bus.env, "velmora", "push button", "Close", 40, "--press")
    bus.stop()
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_client.py")


def atspi_python():
    """The python3 that has the distribution's pyatspi (a python of one's own may not)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([candidate, "-c", "import pyatspi"], capture_output=True).returncode == 0:
            return candidate
    raise AssertionError("no python3 with pyatspi: run scripts/install-deps.sh")


def find(env, app, role, name, timeout_s, *options):
    """The client's report on the application's accessible of that role and name (see atspi_client.py)."""
    result = subprocess.run([atspi_python(), CLIENT, app, role, name, str(timeout_s), *options], env=env,
                            capture_output=True, text=True, timeout=timeout_s + 60)
    if result.returncode != 0:
        raise AssertionError(f"atspi_client failed ({result.returncode}): {result.stderr}")
    return json.loads(result.stdout)


class SessionBus:
    """A session D-Bus of this namespace (its abstract socket is the namespace's own) with the
    accessibility bus launched on it, as a desktop session starts them. The accessibility bus's
    socket goes to a runtime folder of its own: without one it is ~/.cache/at-spi/bus_<display>,
    which tests running side by side on the same display number would share."""

    def __init__(self, display):
        self.runtime_dir = tempfile.mkdtemp(prefix="velmora-bus-")
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            self.daemon.kill()
            raise AssertionError("dbus-daemon gave no address")
        self.env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=self.address,
                        XDG_RUNTIME_DIR=self.runtime_dir)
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
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
