"""velmoractl start-up: a UDP port that is taken ends the run with the bind error naming the port,
a second copy ends with one line saying why, a lock file that cannot be created is reported, a bad
command line is refused, --help prints the usage to standard output, and the log goes to
$XDG_STATE_HOME/velmora."""
import glob
import json
import os
import socket
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

EXIT_STARTUP_FAILED, EXIT_USAGE, EXIT_ALREADY_RUNNING = 1, 2, 3


def english_text(key):
    """The English language table is UTF-16LE, one "KEY<tabs>text" per line."""
    path = os.path.join(os.environ["VELMORA_SOURCE"], "resources", "lang", "en.txt")
    with open(path, "rb") as f:
        for line in f.read().decode("utf-16-le").lstrip("\ufeff").splitlines():
            name, _, text = line.partition("\t")
            if name == key:
                return text.strip("\t")
    raise KeyError(key)


class StartupTest(unittest.TestCase):
    def test_taken_port_ends_with_the_bind_error(self):
        template = english_text("IDS_UDP_PORT_BIND_ERROR")
        self.assertIn("%d", template)
        # The client binds its group sockets with SO_REUSEADDR; a wildcard socket without it blocks
        # every bind to the port.
        for port in (8101, 8112, 8102, 8113):
            with self.subTest(port=port), socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as blocker:
                blocker.bind(("0.0.0.0", port))
                code, out, err = h.run_velmoractl("discover", "--wait", "1")
                self.assertEqual(code, EXIT_STARTUP_FAILED, err)
                self.assertEqual(out, "")
                self.assertIn(template.replace("%d", str(port)), err)

    def test_second_copy_says_why_in_one_line(self):
        first = h.Velmoractl("discover", "--wait", "10")
        try:
            # The lock is taken before the sockets are bound; the last socket is the encrypted sweep.
            self.assertTrue(h.wait_until_bound(first.process, "127.0.0.1", h.ENC_UNICAST_PORT))
            code, out, err = h.run_velmoractl("discover", "--wait", "1", runtime_dir=first.runtime_dir)
            self.assertEqual((code, out), (EXIT_ALREADY_RUNNING, ""))
            self.assertEqual(err.count("\n"), 1, err)
            self.assertIn("already running (the window or another velmoractl)", err)
            self.assertIsNone(first.process.poll())
        finally:
            first.stop()
        # The lock goes with the process.
        code, out, err = h.run_velmoractl("discover", "--wait", "0", "--json", runtime_dir=first.runtime_dir)
        self.assertEqual(code, 0, err)
        self.assertEqual(json.loads(out), {"cameras": []})

    def test_lock_file_that_cannot_be_created_is_reported(self):
        # A runtime "folder" that is a plain file: the lock file cannot be created in it.
        with tempfile.NamedTemporaryFile() as not_a_folder:
            code, out, err = h.run_velmoractl("discover", "--wait", "0", runtime_dir=not_a_folder.name)
        self.assertEqual((code, out), (EXIT_STARTUP_FAILED, ""), err)
        self.assertIn("lock file", err)
        self.assertIn("Not a directory", err)

    def test_bad_command_line(self):
        # (arguments, text the message must contain); --interface 127.0.0.1 comes first unless replaced.
        cases = [
            (["--bogus", "discover"], "--bogus"),
            (["--log-level", "high", "discover"], "high"),
            (["--config-dir"], "--config-dir"),
            ([], "no command"),
            (["frobnicate"], "frobnicate"),
            (["discover", "--wait", "soon"], "soon"),
            (["discover", "--wait", "-1"], "-1"),
            (["discover", "--expect", "many"], "many"),
            (["discover", "--expect"], "--expect"),
            (["discover", "--frob"], "--frob"),
            (["discover", "extra"], "argument"),
            (["recordings", "127.0.0.1", "--date", "2026-12-1"], "not a date YYYYMMDD or YYYY-MM-DD"),
            (["recordings", "127.0.0.1", "--date", "20261315"], "not a date YYYYMMDD or YYYY-MM-DD"),
            (["recordings", "127.0.0.1", "--date", "2026121"], "not a date YYYYMMDD or YYYY-MM-DD"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                code, out, err = h.run_velmoractl(*args)
                self.assertEqual(code, EXIT_USAGE, err)
                self.assertEqual(out, "")
                self.assertIn(text, err)
        code, out, err = h.run_velmoractl("--interface", "300.1.2.3", "discover", interfaces=None)
        self.assertEqual((code, out), (EXIT_USAGE, ""))
        self.assertIn("300.1.2.3", err)

    def test_logs_go_to_the_state_folder_not_beside_the_program(self):
        program_dir = os.path.dirname(h.velmoractl_binary())
        before = set(glob.glob(os.path.join(program_dir, "DebugInfo.*.log")))
        with tempfile.TemporaryDirectory() as state:
            old = os.environ.get("XDG_STATE_HOME")
            os.environ["XDG_STATE_HOME"] = state
            try:
                code, out, err = h.run_velmoractl("--log-level", "4", "discover", "--wait", "0")
            finally:
                os.environ.pop("XDG_STATE_HOME")
                if old is not None:
                    os.environ["XDG_STATE_HOME"] = old
            self.assertEqual(code, 0, err)
            self.assertTrue(glob.glob(os.path.join(state, "velmora", "DebugInfo.*.log")))
        self.assertEqual(set(glob.glob(os.path.join(program_dir, "DebugInfo.*.log"))), before)

    def test_help_prints_the_usage_to_standard_output(self):
        for args in (["--help"], ["-h"], ["help"], ["discover", "--help"], ["export", "--help"]):
            with self.subTest(args=args):
                code, out, err = h.run_velmoractl(*args)
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.startswith("usage: velmoractl"), out)
                for option in ("--stats", "--no-capture", "--password-stdin", "--idle", "YYYY-MM-DD [--hour"):
                    self.assertIn(option, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
