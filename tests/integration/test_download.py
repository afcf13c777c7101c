"""velmoractl download against camsim's SD-card downloads: the AVI files hold exactly the pictures
camsim sent (each once, in order), also with lost, repeated and reordered datagrams and with five
cameras at once (four run, one waits); a run stopped halfway leaves named files and the next run
fetches only what is missing; a silent camera is restarted by the watchdog and completes; a camera
that never reports the end is given up; a camera named "../evil" stays inside the record folder;
recordings --local compares the folder with the camera's range; ranges outside the recordings and
a wrong password are refused before anything is fetched. ffprobe reads every file."""
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

RECORDING = "20261215 08:00:00-08:00:20"
SECONDS = 20
FRAMES_PER_SECOND = 25


def camera(label, address, dump, extra=""):
    return f"""
[camera]
label = {label}
address = {address}
name = {label}
sd = yes
video = h264_640x360.h264
audio = tone.aac
recording = {RECORDING}
dumpdownload = {dump}
{extra}
"""


def avi_pictures(path):
    """The pictures of the file's video chunks, their rebuilt frame header (its length in byte 0)
    taken off, and the number of sound chunks."""
    with open(path, "rb") as f:
        data = f.read()
    movi = data.find(b"movi")
    end = movi + struct.unpack("<I", data[movi - 4:movi])[0]
    p, pictures, sounds = movi + 4, [], 0
    while p + 8 <= end:
        if data[p] == 0:  # padding before a chunk at an odd position
            p += 1
            continue
        chunk_id, size = data[p:p + 4], struct.unpack("<I", data[p + 4:p + 8])[0]
        body = data[p + 8:p + 8 + size]
        if chunk_id in (b"00dc", b"00db"):
            pictures.append(body[body[0]:])
        elif chunk_id == b"01wb":
            sounds += 1
        p += 8 + size
    return pictures, sounds


def checked_pictures(test, files):
    """The pictures of the downloaded files, in order; each file is named by its time range, holds
    sound, and ffprobe reads as many pictures in it as we do."""
    pictures = []
    for path in files:
        test.assertRegex(os.path.basename(path), r"^\d{12}-\d{12}\.avi$")
        file_pictures, sounds = avi_pictures(path)
        pictures += file_pictures
        test.assertGreater(sounds, 0, path)
        probe = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                "stream=codec_type,nb_read_packets", "-of", "json", path],
                               capture_output=True, text=True, timeout=30)
        test.assertEqual(probe.returncode, 0, probe.stderr)
        streams = {s["codec_type"]: int(s["nb_read_packets"]) for s in json.loads(probe.stdout)["streams"]}
        test.assertEqual(streams.get("video"), len(file_pictures), path)
    return pictures


def dumped(path):
    """camsim's download dump: (kind, record time in microseconds, bytes) per frame first sent."""
    with open(path, "rb") as f:
        data = f.read()
    p, frames = 0, []
    while p < len(data):
        kind = chr(data[p])
        time_us, size = struct.unpack(">QI", data[p + 1:p + 13])
        frames.append((kind, time_us, data[p + 13:p + 13 + size]))
        p += 13 + size
    return frames


def expected_pictures(dump_path):
    """Every picture of the recording once, in time order (a stream asked again dumps some again)."""
    by_time = {t: payload for kind, t, payload in dumped(dump_path) if kind == "v"}
    return [by_time[t] for t in sorted(by_time)]


class DownloadTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="velmora_download_")
        self.rec = os.path.join(self.tmp, "rec")
        self.sims = []

    def tearDown(self):
        for sim in self.sims:
            sim.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_camsim(self, scenario):
        sim = h.Camsim(scenario, "-v")
        self.sims.append(sim)
        return sim

    def dump(self, label):
        return os.path.join(self.tmp, label + ".dump")

    def download(self, *cameras, extra=(), ini=None, timeout_s=90):
        return h.run_json("download", *cameras, "--all", "--dir", self.rec, *extra, ini=ini)

    def files(self, label):
        return sorted(glob.glob(os.path.join(self.rec, label, "*.avi")))

    def assert_holds_every_picture_once(self, label):
        files = self.files(label)
        self.assertTrue(files, label)
        pictures = checked_pictures(self, files)
        expected = expected_pictures(self.dump(label))
        self.assertEqual(len(expected), SECONDS * FRAMES_PER_SECOND)
        self.assertEqual(len(pictures), len(expected), label)
        self.assertTrue(pictures == expected, f"{label}: the files do not hold the pictures sent, in order")

    def test_five_cameras_with_faults(self):
        cameras = [  # label, address, fault keys
            ("clean", "127.0.0.20", ""),
            ("lossy", "127.0.0.21", "downloadloss = 0.1"),
            ("twice", "127.0.0.22", "downloadduplicate = 0.1"),
            ("shuffled", "127.0.0.23", "downloadreorder = 0.1"),
            ("stormy", "127.0.0.24", "downloadloss = 0.1\ndownloadduplicate = 0.1\ndownloadreorder = 0.1"),
        ]
        self.start_camsim("".join(camera(label, address, self.dump(label), extra)
                                  for label, address, extra in cameras))
        code, result, err = self.download(*(address for _, address, _ in cameras))
        self.assertEqual(code, 0, err)
        self.assertEqual([d["status"] for d in result["downloads"]], ["done"] * len(cameras))
        # At most four at a time: the fifth starts after one of the first four has been sent.
        log = self.sims[0].stderr_text()
        fifth_start = re.search(r"stormy: download \d+\.\.\d+", log).start()
        ends = [log.find(f"{label}: download sent and acknowledged") for label, _, _ in cameras[:4]]
        self.assertNotIn(-1, ends)
        self.assertLess(min(ends), fifth_start)
        for (label, _, _), download in zip(cameras, result["downloads"]):
            with self.subTest(camera=label):
                self.assert_holds_every_picture_once(label)
                # A download shorter than one look at its progress reports its size all the same.
                file_kb = sum(os.path.getsize(path) for path in self.files(label)) / 1024
                self.assertGreater(download["kB"], 0.8 * file_kb)
                self.assertLess(download["kB"], 2.0 * file_kb)
        # Everything is there now: nothing is asked again.
        code, result, err = self.download("127.0.0.20")
        self.assertEqual(code, 0, err)
        self.assertEqual(result["downloads"][0]["status"], "present")
        code, out, err = h.run_velmoractl("recordings", "127.0.0.20", "--local", self.rec, "--json")
        self.assertEqual(code, 0, err)
        local = json.loads(out)
        self.assertEqual([(s["start"], s["end"]) for s in local["local"]],
                         [(r["start"], r["end"]) for r in local["ranges"]])
        self.assertEqual(local["missing"], [])

    def test_stopped_halfway_then_completed(self):
        sim = self.start_camsim(camera("halfway", "127.0.0.20", self.dump("halfway"),
                                       "downloadsilence = 60\ndownloadsilenceafter = 200"))
        client = h.Velmoractl("download", "127.0.0.20", "--all", "--dir", self.rec, "--json")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and "download goes silent" not in sim.stderr_text():
            time.sleep(0.2)
        time.sleep(1.0)
        code, out, err = client.stop()
        self.assertEqual(code, 5, err)
        self.assertEqual(json.loads(out)["downloads"][0]["status"], "cancelled")
        first = self.files("halfway")
        self.assertEqual(len(first), 1)
        first_pictures = len(avi_pictures(first[0])[0])
        self.assertGreater(first_pictures, 0)
        self.assertEqual(first_pictures % FRAMES_PER_SECOND, 0, "a stopped file ends on a whole second")
        code, out, err = h.run_velmoractl("recordings", "127.0.0.20", "--local", self.rec, "--json")
        self.assertEqual(len(json.loads(out)["missing"]), 1)

        code, result, err = self.download("127.0.0.20")
        self.assertEqual(code, 0, err)
        self.assertEqual(len(self.files("halfway")), 2)
        self.assert_holds_every_picture_once("halfway")
        # The second run asked only for the rest: at most the one second left out at the stop (held
        # whole when the camera went silent right after it) was sent twice.
        sent = [t for kind, t, _ in dumped(self.dump("halfway")) if kind == "v"]
        self.assertLessEqual(len(sent) - SECONDS * FRAMES_PER_SECOND, FRAMES_PER_SECOND)

    def test_full_disk_fails_and_the_next_run_fetches_exactly_the_rest(self):
        self.start_camsim(camera("full", "127.0.0.20", self.dump("full")))
        code, out, err = h.run_velmoractl("download", "127.0.0.20", "--all", "--dir", self.rec, "--json",
                                          file_size_limit=1_000_000)
        self.assertEqual(code, 5, err)
        result = json.loads(out)["downloads"][0]
        self.assertEqual(result["status"], "failed")
        self.assertIn("the recording cannot be written: File too large", result["reason"])
        files = self.files("full")
        self.assertEqual(len(files), 1)
        self.assertRegex(os.path.basename(files[0]), r"^\d{12}-\d{12}\.avi$")
        pictures, _ = avi_pictures(files[0])
        self.assertGreater(len(pictures), 0)
        self.assertEqual(len(pictures) % FRAMES_PER_SECOND, 0, "the file keeps whole seconds")
        self.assertTrue(pictures == expected_pictures(self.dump("full"))[:len(pictures)])
        last = os.path.basename(files[0])[13:25]
        self.assertEqual(len(pictures) // FRAMES_PER_SECOND - 1, int(last[-2:]),
                         "named by its last frame's second")

        code, result, err = self.download("127.0.0.20")
        self.assertEqual(code, 0, err)
        self.assertEqual(result["downloads"][0]["status"], "done")
        self.assert_holds_every_picture_once("full")

    def test_silent_camera_is_restarted_by_the_watchdog(self):
        sim = self.start_camsim(camera("silent", "127.0.0.20", self.dump("silent"),
                                       "downloadsilence = 100\ndownloadsilenceafter = 150"))
        started = time.monotonic()
        code, result, err = self.download("127.0.0.20", ini="[DOWNLOAD]\ncheckperiod = 2000\n")
        self.assertEqual(code, 0, err)
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(len(re.findall(r"silent: download \d+\.\.\d+", sim.stderr_text())), 2)
        self.assert_holds_every_picture_once("silent")

    def test_camera_that_never_reports_the_end_is_given_up(self):
        self.start_camsim(camera("endless", "127.0.0.20", self.dump("endless"), "downloadfinish = no"))
        code, result, err = self.download("127.0.0.20", extra=("--idle", "4"))
        self.assertEqual(code, 5, err)
        self.assertEqual(result["downloads"][0]["status"], "failed")
        pictures = sum(len(avi_pictures(path)[0]) for path in self.files("endless"))
        self.assertEqual(pictures, (SECONDS - 1) * FRAMES_PER_SECOND)  # the last second was not closed

    def test_camera_name_cannot_leave_the_record_folder(self):
        self.start_camsim(camera("evil", "127.0.0.20", self.dump("evil")).replace("name = evil", "name = ../evil"))
        code, result, err = self.download("127.0.0.20")
        self.assertEqual(code, 0, err)
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(["rec", "evil.dump"]))
        self.assertEqual(os.listdir(self.rec), ["___evil"])
        self.assertEqual(len(self.files("___evil")), 1)

    def test_ranges_outside_the_recordings_are_refused(self):
        self.start_camsim(camera("ranged", "127.0.0.20", self.dump("ranged")))
        cases = [  # from, to, the program's text
            ("2026-12-15 07:59:59", "2026-12-15 08:00:10",
             "Time-to-start is earlier than the starting time of recorded file"),
            ("2026-12-15 08:00:00", "2026-12-15 08:00:21", "Time-to-stop is later than the stop time of recorded file"),
            ("2026-12-15 08:00:10", "2026-12-15 08:00:09", "Time-to-start is later than time-to-stop"),
        ]
        for start, stop, reason in cases:
            with self.subTest(start=start, stop=stop):
                code, result, err = h.run_json("download", "127.0.0.20", "--from", start, "--to", stop,
                                               "--dir", self.rec)
                self.assertEqual(code, 6, err)
                self.assertEqual(result["downloads"][0]["status"], "refused")
                self.assertEqual(result["downloads"][0]["reason"], reason)
        self.assertFalse(os.path.exists(self.rec))

    def test_wrong_password_is_refused_before_any_record_request(self):
        sim = self.start_camsim(camera("locked", "127.0.0.20", self.dump("locked"),
                                       "sequence = 1122334455667788\npassword = secret"))
        code, out, err = h.run_velmoractl("download", "127.0.0.20", "--all", "--dir", self.rec, "--password-stdin",
                                          stdin="wrong\n")
        self.assertEqual(code, 6, err)
        self.assertNotIn("record query", sim.stderr_text())
        self.assertFalse(os.path.exists(self.rec))


if __name__ == "__main__":
    unittest.main()
