#!/usr/bin/env python3
"""Live view of a 1920x1080 camsim RTSP stream drawn in the video pane (velmora_panes under a
private X server), beside ffplay of the same stream on the same X server in the same run. For each:
CPU seconds per second of viewing, pictures drawn per second; for the pane also the delay from the
decoding thread handing a picture over to the picture being painted. camsim and its RTSP server are
not counted.

  scripts/netns-run.sh --addr 127.0.0.20 -- python3 bench/live_view_bench.py BUILD [SECONDS]

ffplay plays the picture only (-an): the pane decodes the sound track too but does not play it.
"""
import os
import re
import select
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "integration"))
from xvfb import Xvfb  # noqa: E402

ADDRESS, SERIAL, RTSP_PORT, FPS = "127.0.0.20", "SIM-BENCH-01", 8554, 25
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def read_line(process, timeout_s):
    ready, _, _ = select.select([process.stdout], [], [], timeout_s)
    return process.stdout.readline().decode().strip() if ready else None


def run_pane(build, display, seconds, work):
    os.makedirs(os.path.join(work, "run"), 0o700, exist_ok=True)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=os.path.join(work, "run"))
    process = subprocess.Popen([os.path.join(build, "tests", "velmora_panes"), "--interface", "127.0.0.1",
                                "--config-dir", work, "--camera", SERIAL, "--stats", "--overlay",
                                "--seconds", str(seconds + 15)], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        line = read_line(process, 1.0)
        if line and line.startswith("selected"):
            break
    time.sleep(5)  # the stream is up and steady
    while read_line(process, 0) is not None:  # the lines printed meanwhile
        pass
    samples = []
    start_cpu, start = cpu_seconds(process.pid), time.monotonic()
    while time.monotonic() - start < seconds:
        line = read_line(process, 1.0)
        if line and line.startswith("drawn"):
            values = line.split()
            samples.append((time.monotonic(), int(values[1]), int(values[7])))
    cpu = cpu_seconds(process.pid) - start_cpu
    elapsed = time.monotonic() - start
    process.terminate()
    process.wait(timeout=20)
    # The pane prints once a second.
    drawn = (samples[-1][1] - samples[0][1]) / (len(samples) - 1) if len(samples) > 1 else 0
    delays = sorted(s[2] for s in samples if s[2] >= 0)
    return {"cpu": cpu / elapsed, "fps": drawn, "handover_ms": delays[len(delays) // 2] / 1000 if delays else -1}


def run_ffplay(display, seconds):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen(["ffplay", "-hide_banner", "-an", "-rtsp_transport", "udp", "-stats",
                                "-x", "726", "-y", "545", f"rtsp://{ADDRESS}:{RTSP_PORT}/main.h264"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    time.sleep(5)
    start_cpu, start = cpu_seconds(process.pid), time.monotonic()
    time.sleep(seconds)
    cpu = cpu_seconds(process.pid) - start_cpu
    elapsed = time.monotonic() - start
    process.terminate()
    _, err = process.communicate(timeout=20)
    # The status line counts the pictures dropped late ("fd="); the rest were shown.
    drops = [int(n) for n in re.findall(rb"fd=\s*(\d+)", err)]
    dropped_per_s = (drops[-1] / (elapsed + 5)) if drops else 0
    return {"cpu": cpu / elapsed, "fps": FPS - dropped_per_s, "handover_ms": -1}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory() as work:
        scenario = os.path.join(work, "scenario.ini")
        with open(scenario, "w") as f:
            f.write(f"[camera]\naddress = {ADDRESS}\nid = 4C495642\nserial = {SERIAL}\ncameratype = 5\n"
                    f"framerate = {FPS}\nrtsp = {RTSP_PORT}\nrtspsize = 1920x1080\nrtspaudio = aac\n")
        camsim = subprocess.Popen([os.path.join(build, "tools", "camsim", "camsim"), scenario, "--duration",
                                   str(seconds * 3 + 120)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        x = Xvfb()
        try:
            if read_line(camsim, 40) != "camsim ready":
                sys.exit("camsim did not get ready")
            pane = run_pane(build, x.display, seconds, work)
            ffplay = run_ffplay(x.display, seconds)
        finally:
            x.stop()
            camsim.terminate()
            camsim.wait(timeout=20)
    print(f"live view 1920x1080 {FPS} fps over RTSP/UDP, {seconds} s each")
    print(f"{'':12}{'CPU s/s':>10}{'drawn fps':>12}{'hand-over ms':>14}")
    for name, r in (("pane", pane), ("ffplay", ffplay)):
        handover = f"{r['handover_ms']:.1f}" if r["handover_ms"] >= 0 else "-"
        print(f"{name:12}{r['cpu']:>10.3f}{r['fps']:>12.1f}{handover:>14}")
    if ffplay["cpu"] > 0 and ffplay["fps"] > 0:
        print(f"ratio pane/ffplay: CPU {pane['cpu'] / ffplay['cpu']:.2f}, drawn fps {pane['fps'] / ffplay['fps']:.2f}")


if __name__ == "__main__":
    main()
