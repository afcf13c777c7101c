"""Helpers for integration tests that run camsim: a private network namespace per test script,
starting and stopping camsim, the discovery request, and DES through the openssl command line
(an implementation independent of ours)."""
import os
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


def require_private_namespace(addresses=()):
    """Fails outside the isolated namespace; otherwise re-runs this script in a namespace of its own
    (nested), so tests running side by side do not hear each other's multicast."""
    if os.environ.get("VELMORA_NETNS") != "1":
        sys.exit("FAIL: VELMORA_NETNS=1 is not set; run through scripts/netns-run.sh")
    if os.environ.get("VELMORA_PRIVATE_NETNS") == "1":
        return
    script = os.path.join(os.environ["VELMORA_SOURCE"], "scripts", "netns-run.sh")
    args = [script]
    for address in addresses:
        args += ["--addr", address]
    args += ["--", sys.executable] + sys.argv
    os.environ["VELMORA_PRIVATE_NETNS"] = "1"
    os.execv(script, args)


def camsim_binary():
    return os.path.join(os.environ["VELMORA_BUILD"], "tools", "camsim", "camsim")


class Camsim:
    """camsim running a scenario text; stderr goes to a file so -v cannot block it."""

    def __init__(self, scenario, *options, ready_timeout_s=10.0):
        self._dir = tempfile.TemporaryDirectory()
        path = os.path.join(self._dir.name, "scenario.ini")
        with open(path, "w", encoding="utf-8") as f:
            f.write(scenario)
        self.stderr_path = os.path.join(self._dir.name, "camsim.err")
        self._stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([camsim_binary(), path, "--duration", "120", *options],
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
        """Stops camsim and returns what it printed after "camsim ready" (the --stats lines)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            out, _ = self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, _ = self.process.communicate()
        self._stderr.close()
        self._dir.cleanup()
        return out.decode()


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


def client_socket(local_ip="127.0.0.1"):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((local_ip, 0))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(local_ip))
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
