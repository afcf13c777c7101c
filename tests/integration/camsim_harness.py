"""Helpers for integration tests that run camsim: a private network namespace per test script,
starting and stopping camsim, running velmoractl, the discovery request, and DES through the openssl
command line (an implementation independent of ours)."""
import json
import os
import re
import resource
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

PLAIN_REQUEST_GROUP, PLAIN_ANSWER_GROUP, PLAIN_GROUP_PORT, PLAIN_UNICAST_PORT = "236.5.7.22", "236.5.7.23", 8101, 8102
ENC_REQUEST_GROUP, ENC_ANSWER_GROUP, ENC_GROUP_PORT, ENC_UNICAST_PORT = "236.5.7.122", "236.5.7.123", 8112, 8113
DEFAULT_KEY = bytes.fromhex("3A9F51C708E46B2D")
DEFAULT_MASK = 0xA5
IP_MULTICAST_ALL = 49


def require_private_namespace(addresses=(), topology=None, netem=None):
    """Fails outside the isolated namespace; otherwise re-runs this script in a namespace of its own
    (nested), so tests running side by side do not hear each other's multicast. topology and netem
    are passed to netns-run.sh."""
    if os.environ.get("VELMORA_NETNS") != "1":
        sys.exit("FAIL: VELMORA_NETNS=1 is not set; run through scripts/netns-run.sh")
    if os.environ.get("VELMORA_PRIVATE_NETNS") == "1":
        return
    script = os.path.join(os.environ["VELMORA_SOURCE"], "scripts", "netns-run.sh")
    args = [script]
    for address in addresses:
        args += ["--addr", address]
    if topology:
        args += ["--topology", topology]
    if netem:
        args += ["--netem", netem]
    args += ["--", sys.executable] + sys.argv
    os.environ["VELMORA_PRIVATE_NETNS"] = "1"
    os.execv(script, args)


def netem_works():
    """Inside the private namespace: whether loopback has a netem qdisc. Outside: whether the kernel
    offers netem (tried in a throwaway namespace)."""
    if os.environ.get("VELMORA_PRIVATE_NETNS") == "1":
        shown = subprocess.run(["tc", "qdisc", "show", "dev", "lo"], capture_output=True, text=True)
        return " netem " in shown.stdout
    script = os.path.join(os.environ["VELMORA_SOURCE"], "scripts", "netns-run.sh")
    return subprocess.run([script, "--netem", "delay 1ms", "--", "true"], capture_output=True).returncode == 0


def camsim_binary():
    return os.path.join(os.environ["VELMORA_BUILD"], "tools", "camsim", "camsim")


SANITIZER_LINE = re.compile(r"ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|runtime error:")


def sanitizer_report(stderr):
    """The sanitizer report in a program's stderr (from its first line on), or None. The sanitizer
    builds run the integration tests too; a report is a failure even when the exit code looks right."""
    match = SANITIZER_LINE.search(stderr)
    return stderr[match.start():match.start() + 4000] if match else None


class Camsim:
    """camsim running a scenario text; stderr goes to a file so -v cannot block it. netns names a
    camera namespace of the twolan topology to run it in."""

    def __init__(self, scenario, *options, ready_timeout_s=10.0, netns=None):
        self._dir = tempfile.TemporaryDirectory()
        path = os.path.join(self._dir.name, "scenario.ini")
        with open(path, "w", encoding="utf-8") as f:
            f.write(scenario)
        self.stderr_path = os.path.join(self._dir.name, "camsim.err")
        self._stderr = open(self.stderr_path, "wb")
        prefix = ["ip", "netns", "exec", netns] if netns else []
        self.process = subprocess.Popen([*prefix, camsim_binary(), path, "--duration", "600", *options],
                                        stdout=subprocess.PIPE, stderr=self._stderr)
        deadline = time.monotonic() + ready_timeout_s
        line = b""
        while time.monotonic() < deadline and not line.endswith(b"\n"):
            ready, _, _ = select.select([self.process.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 1)
                if not chunk:
                    break
                line += chunk
        if line.strip() != b"camsim ready":
            self.stop()
            raise RuntimeError(f"camsim did not get ready: {line!r}\n{self.stderr_text()}")

    def stderr_text(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        """Stops camsim and returns what it printed after "camsim ready" (the --stats lines). A
        sanitizer report in camsim's stderr fails the test that ran it."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            out, _ = self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, _ = self.process.communicate()
        self._stderr.close()
        report = sanitizer_report(self.stderr_text())
        self._dir.cleanup()
        if report:
            raise AssertionError(f"camsim: {report}")
        return out.decode()


def parse_stats(text):
    """The --stats lines as {label: {counter: value}}."""
    stats = {}
    for line in text.splitlines():
        words = line.split()
        if words[:2] == ["camsim", "stats"] and len(words) > 2:
            stats[words[2]] = {k: int(v) for k, v in (w.split("=", 1) for w in words[3:])}
    return stats


def velmoractl_binary():
    return os.path.join(os.environ["VELMORA_BUILD"], "src", "velmoractl")


def _limit_file_size(limit):
    """In the child before exec: files stop growing at limit bytes; the write fails instead of the
    process being killed by SIGXFSZ (an ignored signal stays ignored across exec)."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))


class Velmoractl:
    """velmoractl started in the background with a config folder (holding Velmora.ini when ini is
    given, CameraType.ini when camera_types is) and an XDG_RUNTIME_DIR of its own, so runs do not
    share the single-instance lock unless they are given the same runtime_dir. interfaces=None leaves
    out --interface. stdin is a text written to its standard input. file_size_limit stands for a disk
    that fills up: no file of the process grows past that many bytes (writes past it fail)."""

    def __init__(self, *args, interfaces=("127.0.0.1",), ini=None, camera_types=None, runtime_dir=None,
                 stdin=None, file_size_limit=None):
        self._dir = tempfile.TemporaryDirectory()
        config_dir = os.path.join(self._dir.name, "config")
        os.mkdir(config_dir)
        for name, text in (("Velmora.ini", ini), ("CameraType.ini", camera_types)):
            if text is not None:
                with open(os.path.join(config_dir, name), "w", encoding="utf-8") as f:
                    f.write(text)
        if runtime_dir is None:
            runtime_dir = os.path.join(self._dir.name, "run")
            os.mkdir(runtime_dir, 0o700)
        self.runtime_dir = runtime_dir
        command = [velmoractl_binary()]
        for address in interfaces or ():
            command += ["--interface", address]
        command += ["--config-dir", config_dir, *args]
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir)
        self._input = stdin.encode() if stdin is not None else None
        stdin_pipe = subprocess.DEVNULL if stdin is None else subprocess.PIPE
        self.process = subprocess.Popen(command, stdin=stdin_pipe, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env,
                                        preexec_fn=None if file_size_limit is None
                                        else lambda: _limit_file_size(file_size_limit))

    def finish(self, timeout_s=60.0):
        """Waits for the end (killing it after timeout_s) and returns (exit code, stdout, stderr)."""
        try:
            out, err = self.process.communicate(input=self._input, timeout=timeout_s)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
        self._dir.cleanup()
        err = err.decode(errors="replace")
        report = sanitizer_report(err)
        if report:
            raise AssertionError(f"velmoractl: {report}")
        return self.process.returncode, out.decode(errors="replace"), err

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        return self.finish(timeout_s=10.0)


def run_velmoractl(*args, **options):
    return Velmoractl(*args, **options).finish()


def run_json(*args, **options):
    """velmoractl ARGS --json; returns (exit code, the parsed output or None when it is not JSON, stderr)."""
    code, out, err = run_velmoractl(*args, "--json", **options)
    try:
        return code, json.loads(out), err
    except ValueError:
        return code, None, err + out


def discover(expect, wait_s=20, extra=(), **options):
    """[EXTRA] discover --expect N --wait W --json; returns the camera list, fails on a non-zero exit."""
    code, out, err = run_velmoractl(*extra, "discover", "--expect", str(expect), "--wait", str(wait_s), "--json",
                                    **options)
    if code != 0:
        raise AssertionError(f"velmoractl discover exited with {code}\n{err}")
    return json.loads(out)["cameras"]


def by_id(cameras):
    return {camera["id"]: camera for camera in cameras}


def wait_until_bound(process, address, port, timeout_s=10.0):
    """Waits until a UDP socket is bound to address:port in this namespace (/proc/net/udp)."""
    local = "%08X:%04X" % (struct.unpack("=I", socket.inet_aton(address))[0], port)
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline and process.poll() is None:
        with open("/proc/net/udp", encoding="ascii") as f:
            if any(line.split()[1] == local for line in f.readlines()[1:]):
                return True
        time.sleep(0.02)
    return False


def discovery_request(source_ip, destination=bytes(4)):
    return bytes([0x90, 0x01, 0, 0]) + struct.pack(">HH", 16, 0) + socket.inet_aton(source_ip) + destination


def des_ecb(key, data, decrypt=False):
    if not data:
        return b""
    args = ["openssl", "enc", "-des-ecb", "-K", key.hex(), "-nopad", "-provider", "legacy", "-provider", "default"]
    if decrypt:
        args.append("-d")
    return subprocess.run(args, input=data, capture_output=True, check=True).stdout


def packet_cipher(data, key=DEFAULT_KEY, mask=DEFAULT_MASK, decrypt=False):
    """The encrypted channel's cipher over a whole datagram; byte 0 stays in clear."""
    head, rest = data[:1], data[1:]
    des_len = min(len(rest) // 8, 6) * 8
    return head + des_ecb(key, rest[:des_len], decrypt) + bytes(b ^ mask for b in rest[des_len:])


def group_listener(group, port, interface_ip="127.0.0.1"):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((group, port))
    s.setsockopt(socket.IPPROTO_IP, IP_MULTICAST_ALL, 0)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                 struct.pack("4s4s", socket.inet_aton(group), socket.inet_aton(interface_ip)))
    return s


def client_socket(local_ip="127.0.0.1", interface_ip=None):
    """A socket bound to local_ip that sends multicast through the interface of interface_ip
    (default local_ip)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((local_ip, 0))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(interface_ip or local_ip))
    return s


def receive_all(sock, first_timeout_s=5.0, quiet_s=0.5, limit=16):
    """Datagrams until none arrives for quiet_s (after a first wait of first_timeout_s)."""
    received = []
    timeout = first_timeout_s
    while len(received) < limit:
        ready, _, _ = select.select([sock], [], [], timeout)
        if not ready:
            break
        received.append(sock.recvfrom(4096))
        timeout = quiet_s
    return received
