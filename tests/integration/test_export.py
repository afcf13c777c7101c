"""velmoractl export: AVI files in the download layout (written here from the published layout, not
by our writer) joined into one MP4, checked with ffprobe, also across gaps of a day and a week; and
the exit codes for a missing file, a file that is not a download, a file given twice, frames too far
apart for one MP4 file, and a command line without files. The command opens no socket; it runs
in the private namespace all the same."""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import camsim_harness as h  # noqa: E402

h.require_private_namespace()

MEDIA = os.path.join(os.environ["VELMORA_BUILD"], "media")
RECORD_2014 = 1388534400  # 2014-01-01 00:00:00


def access_units(stream):
    """H.264 Annex B cut before each SPS or non-IDR slice (the test streams: SPS PPS IDR | slice)."""
    starts = [m.start() for m in re.finditer(b"\x00\x00\x00\x01[\x67\x41]", stream)]
    return [stream[a:b] for a, b in zip(starts, starts[1:] + [len(stream)])]


def camera_header(seconds, micros):
    """The download file's header in front of each picture: length 10, a byte, then the time words."""
    return bytes([10, 0]) + struct.pack("<II", seconds, micros)


def write_download_avi(path, frames, width, height):
    """frames: (key, bytes) or (None, PCM bytes) for a sound chunk, in order. The download layout:
    fixed header, movi chunks, idx1."""
    movi, index, offset = b"", b"", 4
    for key, data in frames:
        if len(movi) % 2:
            movi += b"\0"
        tag = b"01wb" if key is None else b"00db" if key else b"00dc"
        index += tag + struct.pack("<III", 0x10 if key else 0, offset, len(data))
        offset += 8 + len(data) + len(data) % 2
        movi += tag + struct.pack("<I", len(data)) + data
    pad = b"\0" * (len(movi) % 2)
    size = width * height * 3
    avih = struct.pack("<14I", 40000, 0, 0, 0x810, len(frames), 0, 2, size, width, height, 0, 0, 0, 0)
    vids = b"vids" + b"tshd" + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 100, 2500, 0, len(frames), size, 0, 0,
                                          0, 0, width, height)
    bih = struct.pack("<IiiHH", 40, width, height, 1, 24) + b"tshd" + struct.pack("<5I", size, 0, 0, 0, 0)
    auds = b"auds" + struct.pack("<IIHHIIIIIIIIhhhh", 0, 0, 0, 0, 0, 2, 32000, 0, 0, 0, 0, 2, 0, 0, 0, 0)
    wave = struct.pack("<HHIIHHH", 1, 1, 16000, 32000, 2, 16, 0)
    hdrl = (b"hdrl" + b"avih" + struct.pack("<I", 56) + avih +
            b"LIST" + struct.pack("<I", 116) + b"strl" + b"strh" + struct.pack("<I", 56) + vids +
            b"strf" + struct.pack("<I", 40) + bih +
            b"LIST" + struct.pack("<I", 94) + b"strl" + b"strh" + struct.pack("<I", 56) + auds +
            b"strf" + struct.pack("<I", 18) + wave)
    assert len(hdrl) == 294
    body = (b"AVI " + b"LIST" + struct.pack("<I", 294) + hdrl + b"LIST" + struct.pack("<I", len(movi) + 4) +
            b"movi" + movi + pad + b"idx1" + struct.pack("<I", len(index)) + index)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def velmoractl(*args):
    result = subprocess.run([h.velmoractl_binary(), *args], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout, result.stderr


def tone_second():
    """A second of a 1 kHz tone, 16 kHz mono PCM."""
    return b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 1000 * i / 16000))) for i in range(16000))


def probe(path, entries, stream="v:0", extra=()):
    out = subprocess.run(["ffprobe", "-v", "error", *extra, "-select_streams", stream, "-show_entries", entries,
                          "-of", "csv=p=0", path], capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if line]


class ExportTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        with open(os.path.join(MEDIA, "h264_320x240.h264"), "rb") as f:
            units = access_units(f.read())
        self.assertEqual(len(units), 50)

        def frames(start_s):
            return [(i % 25 == 0, camera_header(RECORD_2014 + start_s + i // 25, (i % 25) * 40000) + unit)
                    for i, unit in enumerate(units)]
        self.frames = frames
        self.units = units
        self.first = os.path.join(self.dir.name, "140101000000-140101000001.avi")
        self.second = os.path.join(self.dir.name, "140101000010-140101000011.avi")
        self.far = os.path.join(self.dir.name, "140126000000-140126000001.avi")
        write_download_avi(self.first, frames(0), 320, 240)
        write_download_avi(self.second, frames(10), 320, 240)
        write_download_avi(self.far, frames(25 * 86400), 320, 240)

    def tearDown(self):
        self.dir.cleanup()

    def test_joins_files_keeping_the_gap(self):
        out = os.path.join(self.dir.name, "out.mp4")
        code, stdout, stderr = velmoractl("export", self.second, self.first, "--out", out)
        self.assertEqual(code, 0, stderr)
        self.assertIn("100 video frames", stdout)
        self.assertEqual(probe(out, "stream=codec_name,width,height,nb_frames"), ["h264,320,240,100"])
        self.assertEqual(probe(out, "stream=codec_type", stream="a"), [])
        times = sorted(float(t) for t in probe(out, "packet=pts_time"))
        self.assertAlmostEqual(times[50] - times[49], 10.0 - 1.96, places=3)
        self.assertAlmostEqual(times[-1], 11.96, places=3)

    def with_sound(self, name, start_s):
        """Two seconds of pictures with a second of sound after each second's frames."""
        path = os.path.join(self.dir.name, name)
        pictures, sound = self.frames(start_s), tone_second()
        write_download_avi(path, pictures[:25] + [(None, sound)] + pictures[25:] + [(None, sound)], 320, 240)
        return path

    def test_gaps_of_a_day_and_a_week_keep_their_length(self):
        day, week = 86400, 7 * 86400
        files = [self.with_sound("a.avi", 0), self.with_sound("b.avi", day), self.with_sound("c.avi", day + week)]
        out = os.path.join(self.dir.name, "gaps.mp4")
        code, stdout, stderr = velmoractl("export", *files, "--out", out)
        self.assertEqual(code, 0, stderr)
        self.assertEqual(stderr, "", "FFmpeg's messages are not passed through")
        video = [float(t) for t in probe(out, "packet=pts_time")]
        self.assertEqual(len(video), 150)
        self.assertEqual(video, sorted(video))
        for index, start in ((0, 0.0), (50, day), (100, day + week)):
            self.assertAlmostEqual(video[index], start, places=3)
            self.assertAlmostEqual(video[index + 49], start + 1.96, places=3)
        sound = [float(t.split(",")[0]) for t in probe(out, "packet=pts_time", stream="a:0")]  # side data follows
        self.assertEqual(sound, sorted(sound))
        for start in (0.0, day, day + week):
            heard = [t for t in sound if start - 0.1 <= t < start + 2.1]
            self.assertGreater(len(heard), 25, start)  # 2 s of 16 kHz sound in 1024-sample packets
            self.assertLess(heard[0] - start, 0.1)
        self.assertAlmostEqual(float(probe(out, "stream=duration")[0]), day + week + 2.0, delta=0.1)
        decode = subprocess.run(["ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"], capture_output=True,
                                text=True, timeout=600)
        self.assertEqual(decode.returncode, 0, decode.stderr)
        self.assertNotIn("monoton", decode.stderr)

    def test_refusals(self):
        out = os.path.join(self.dir.name, "out.mp4")
        wav = os.path.join(MEDIA, "tone_16k_stereo.wav")
        for args, expected_code, message in [
                ((self.first, os.path.join(self.dir.name, "gone.avi"), "--out", out), 4, "gone.avi"),
                ((wav, "--out", out), 6, "not an AVI file of a camera download"),
                (("--out", out), 2, "FILE.avi... --out FILE.mp4"),
                ((self.first,), 2, "FILE.avi... --out FILE.mp4"),
                ((self.first, "--out", os.path.join(self.dir.name, "no", "out.mp4")), 8, "out.mp4"),
                ((self.first, "--out", self.first), 6, "it is one of the input files"),
                ((self.first, self.second, os.path.join(self.dir.name, ".", os.path.basename(self.first)), "--out",
                  out), 6, "given twice"),
                ((self.first, self.far, "--out", out), 9, "24 days")]:
            code, _, stderr = velmoractl("export", *args)
            self.assertEqual(code, expected_code, (args, stderr))
            self.assertIn(message, stderr)
        self.assertFalse(os.path.exists(out))
        self.assertEqual([name for name in os.listdir(self.dir.name) if name.startswith("out.mp4")], [])


if __name__ == "__main__":
    unittest.main()
