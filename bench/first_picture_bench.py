#!/usr/bin/env python3
"""Time to the first live picture: `velmora --camera SERIAL` on a camsim camera with an RTSP server,
under a private X server, beside ffmpeg's and ffplay's first picture of the same URL in the same run.

For velmora the time runs from its start to the log line of the first picture painted in the video
window ("CVideoWindow::paintEvent: first picture"), read from its log on stderr as it is written. For
ffmpeg it runs from its start to its exit after one decoded picture (`ffmpeg -rtsp_transport udp -i
URL -frames:v 1 -f null -`); for ffplay (`-rtsp_transport udp`, picture only) to the showinfo filter's
line of the first picture, which is handed to the display next.

The switch: velmora_panes (the device-list and video panes over the real engines) shows the first
camera, and 3 s after its first picture double-clicks the second camera in the live list; the time
runs from that double click to the first paint after it (its --draw-log, CLOCK_MONOTONIC), beside
ffmpeg's first picture of the second camera's URL.

Each is run RUNS times in turn (a camera's RTSP server sits idle between them, so every player meets
a fresh stream), and the medians and the ratios are printed.

  scripts/netns-run.sh --addr 127.0.0.20 --addr 127.0.0.21 -- python3 bench/first_picture_bench.py BUILD [RUNS]
"""
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from xvfb import Xvfb  # noqa: E402

ADDRESS, SERIAL, RTSP_PORT = "127.0.0.20", "SIM-FIRST-01", 8554
URL = f"rtsp://{ADDRESS}:{RTSP_PORT}/main.h264"
SECOND_ADDRESS, SECOND_SERIAL = "127.0.0.21", "SIM-FIRST-02"
SECOND_URL = f"rtsp://{SECOND_ADDRESS}:{RTSP_PORT}/main.h264"
FIRST_PAINT = "CVideoWindow::paintEvent: first picture"
PLAYER_CONNECTED = "CFfmpegLivePlayer::Run: rtsp"  # connected and probed
TIMEOUT_S = 30


def time_to_line(command, marker, env=None, stream="stderr"):
    """Seconds from starting the command to the first line holding marker on its stream (None when
    it never came), and the lines it printed up to there."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE if stream == "stdout" else subprocess.DEVNULL,
                               stderr=subprocess.PIPE if stream == "stderr" else subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, env=env)
    pipe = process.stderr if stream == "stderr" else process.stdout
    found, seen, pending = None, [], b""
    while found is None and time.monotonic() - start < TIMEOUT_S:
        ready, _, _ = select.select([pipe], [], [], 0.5)
        if not ready:
            continue
        chunk = os.read(pipe.fileno(), 65536)
        if not chunk:
            break
        now = time.monotonic()
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            text = line.decode(errors="replace")
            seen.append((now - start, text))
            if marker in text:
                found = now - start
                break
    process.terminate()
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return found, seen


def run_velmora(build, display, work):
    config = tempfile.mkdtemp(dir=work)
    runtime = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, VELMORA_LOG_STDERR="1")
    found, seen = time_to_line([os.path.join(build, "velmora"), "--interface", "127.0.0.1", "--config-dir", config,
                                "--log-level", "4", "--camera", SERIAL], FIRST_PAINT, env)
    player = next((t for t, line in seen if PLAYER_CONNECTED in line), None)
    return found, player


def first_paint_after(draw_log, after_us, timeout_s=TIMEOUT_S):
    """Seconds from after_us to the first paint logged after it, None when none came in time."""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        with open(draw_log) as f:
            for line in f:
                values = line.split()
                if len(values) == 2 and int(values[1]) > after_us:
                    return (int(values[1]) - after_us) / 1e6
        time.sleep(0.05)
    return None


def run_switch(build, display, work):
    config = tempfile.mkdtemp(dir=work)
    runtime = tempfile.mkdtemp(dir=work)
    draw_log = os.path.join(config, "drawn.log")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
    process = subprocess.Popen([os.path.join(build, "tests", "velmora_panes"), "--interface", "127.0.0.1",
                                "--config-dir", config, "--camera", SERIAL, "--switch-to", SECOND_SERIAL,
                                "--seconds", "60", "--draw-log", draw_log], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env)
    try:
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            ready, _, _ = select.select([process.stdout], [], [], 0.5)
            line = process.stdout.readline().decode() if ready else ""
            if line.startswith("switched"):
                return first_paint_after(draw_log, int(line.split()[-1]))
            if ready and not line:
                break
        return None
    finally:
        process.terminate()
        process.wait(timeout=20)


def run_ffmpeg(url=URL):
    start = time.monotonic()
    result = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-rtsp_transport", "udp",
                             "-i", url, "-frames:v", "1", "-f", "null", "-"], capture_output=True, timeout=TIMEOUT_S)
    return time.monotonic() - start if result.returncode == 0 else None


def run_ffplay(display):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    found, _ = time_to_line(["ffplay", "-hide_banner", "-an", "-rtsp_transport", "udp", "-vf", "showinfo",
                             "-x", "726", "-y", "545", URL], "n:   0", env)
    return found


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        scenario = os.path.join(work, "scenario.ini")
        with open(scenario, "w") as f:
            for address, camera_id, serial in ((ADDRESS, "4C495646", SERIAL),
                                               (SECOND_ADDRESS, "4C495647", SECOND_SERIAL)):
                f.write(f"[camera]\naddress = {address}\nid = {camera_id}\nserial = {serial}\ncameratype = 5\n"
                        f"rtsp = {RTSP_PORT}\nrtspsize = 1280x720\nrtspaudio = aac\n\n")
        camsim = subprocess.Popen([os.path.join(build, "tools", "camsim", "camsim"), scenario, "--duration", "1800"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        x = Xvfb()
        results = {"velmora": [], "connected": [], "ffmpeg": [], "ffplay": []}
        switches = {"switch": [], "ffmpeg": []}
        try:
            line = camsim.stdout.readline().decode().strip()
            if line != "camsim ready":
                sys.exit("camsim did not get ready")
            for _ in range(runs):
                painted, player = run_velmora(build, x.display, work)
                results["velmora"].append(painted)
                results["connected"].append(player)
                results["ffmpeg"].append(run_ffmpeg())
                results["ffplay"].append(run_ffplay(x.display))
            for _ in range(runs):
                switches["switch"].append(run_switch(build, x.display, work))
                switches["ffmpeg"].append(run_ffmpeg(SECOND_URL))
        finally:
            x.stop()
            camsim.terminate()
            camsim.wait(timeout=20)
    print(f"first picture of {URL} (1280x720, 25 frames/s, H.264 + AAC), seconds from start, {runs} runs")
    report(results, "velmora", ("ffmpeg", "ffplay"))
    print(f"switch to {SECOND_URL} by double click, seconds to its first picture, {runs} runs")
    report(switches, "switch", ("ffmpeg",))


def report(results, ours, references):
    medians = {}
    for name, values in results.items():
        got = [v for v in values if v is not None]
        medians[name] = statistics.median(got) if got else None
        text = f"{medians[name]:.2f}" if got else "-"
        print(f"{name:14}median {text:>6}  runs {' '.join('-' if v is None else f'{v:.2f}' for v in values)}")
    for reference in references:
        if medians[ours] and medians[reference]:
            print(f"ratio {ours}/{reference}: {medians[ours] / medians[reference]:.2f}")


if __name__ == "__main__":
    main()
