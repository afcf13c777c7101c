#!/usr/bin/env python3
"""Live view of a 1920x1080 camsim RTSP stream drawn in the video pane (velmora_panes under a
private X server), beside ffplay of the same stream on the same X server in the same run. For each:
CPU seconds per second of viewing, pictures drawn per second; for the pane also the delay from the
decoding thread handing a picture over to the picture being painted, and the delay from a picture
leaving camsim to its paint (median and 95th percentile). camsim and its RTSP server are not counted.

The end-to-end delay pairs two logs on the machine's CLOCK_MONOTONIC: camsim's RTSP server writes
each picture's RTP timestamp with the time its last packet left (VELMORA_RTSP_SEND_LOG), the pane
writes each drawn picture's stream timestamp with the time of its paint (--draw-log). Pictures are
paired by number: the first picture drawn is the first the session sent (a fresh encoder starts
with an IDR picture), and from there the stream timestamps step by whole pictures; where the player
re-bases them on a sender report (a step that is not a whole number of pictures) the count goes on
by one picture.

  scripts/netns-run.sh --addr 127.0.0.20 -- python3 bench/live_view_bench.py BUILD [SECONDS]

ffplay plays the picture only (-an): the pane decodes the sound track too but does not play it.
"""
import os
import re
import select
import statistics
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


def monotonic_us():
    return time.monotonic_ns() // 1000


def read_sends(path, start_us, end_us):
    """Send time by picture number (RTP timestamp steps of one frame) for the stream session that sent
    the most pictures in the window; the pane's session."""
    sessions = {}
    with open(path) as f:
        for line in f:
            session, rtp, sent_us = (int(v) for v in line.split())
            sessions.setdefault(session, []).append((rtp, sent_us))
    if not sessions:
        return {}
    chosen = max(sessions.values(), key=lambda sends: sum(start_us <= t <= end_us for _, t in sends))
    ticks_per_frame = 90000 // FPS
    sends, elapsed, previous = {}, 0, chosen[0][0]
    for rtp, sent_us in chosen:
        elapsed += (rtp - previous) & 0xFFFFFFFF
        previous = rtp
        sends.setdefault(elapsed // ticks_per_frame, sent_us)
    return sends


def end_to_end_delays(send_log, draw_log, start_us, end_us):
    """Milliseconds from each picture's send to its paint, for the pictures painted in the window,
    and the number of re-based timestamp steps met."""
    sends = read_sends(send_log, start_us, end_us)
    frame_us = 1_000_000 / FPS
    delays, rebased, number, previous = [], 0, None, None
    with open(draw_log) as f:
        for line in f:
            values = line.split()
            if len(values) != 2:  # the last line of a pane that was stopped while writing
                continue
            picture_us, drawn_us = (int(v) for v in values)
            if number is None:
                number = 0  # the session's first picture, an IDR picture of a fresh encoder
            else:
                steps = (picture_us - previous) / frame_us
                if 1 <= round(steps) <= 10 * FPS and abs(steps - round(steps)) * frame_us < 2000:
                    number += round(steps)
                else:
                    number += 1
                    rebased += 1
            previous = picture_us
            if start_us <= drawn_us <= end_us and number in sends:
                delays.append((drawn_us - sends[number]) / 1000)
    return delays, rebased


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def run_pane(build, display, seconds, work):
    os.makedirs(os.path.join(work, "run"), 0o700, exist_ok=True)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=os.path.join(work, "run"))
    draw_log = os.path.join(work, "drawn.log")
    process = subprocess.Popen([os.path.join(build, "tests", "velmora_panes"), "--interface", "127.0.0.1",
                                "--config-dir", work, "--camera", SERIAL, "--stats", "--overlay",
                                "--seconds", str(seconds + 15), "--draw-log", draw_log], stdout=subprocess.PIPE,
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
    start_us = monotonic_us()
    start_cpu, start = cpu_seconds(process.pid), time.monotonic()
    while time.monotonic() - start < seconds:
        line = read_line(process, 1.0)
        if line and line.startswith("drawn"):
            values = line.split()
            samples.append((time.monotonic(), int(values[1]), int(values[7])))
    cpu = cpu_seconds(process.pid) - start_cpu
    elapsed = time.monotonic() - start
    end_us = monotonic_us()
    process.terminate()
    process.wait(timeout=20)
    delays, rebased = end_to_end_delays(os.path.join(work, "sends.log"), draw_log, start_us, end_us)
    # The pane prints once a second.
    drawn = (samples[-1][1] - samples[0][1]) / (len(samples) - 1) if len(samples) > 1 else 0
    handovers = sorted(s[2] for s in samples if s[2] >= 0)
    return {"cpu": cpu / elapsed, "fps": drawn,
            "handover_ms": handovers[len(handovers) // 2] / 1000 if handovers else -1,
            "e2e_median_ms": statistics.median(delays) if delays else -1,
            "e2e_p95_ms": percentile(delays, 0.95) if delays else -1, "e2e_pictures": len(delays),
            "e2e_min_ms": min(delays) if delays else -1,
            "rebased": rebased}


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
    return {"cpu": cpu / elapsed, "fps": FPS - dropped_per_s, "handover_ms": -1, "e2e_median_ms": -1,
            "e2e_p95_ms": -1}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory() as work:
        scenario = os.path.join(work, "scenario.ini")
        with open(scenario, "w") as f:
            f.write(f"[camera]\naddress = {ADDRESS}\nid = 4C495642\nserial = {SERIAL}\ncameratype = 5\n"
                    f"framerate = {FPS}\nrtsp = {RTSP_PORT}\nrtspsize = 1920x1080\nrtspaudio = aac\n")
        camsim = subprocess.Popen([os.path.join(build, "tools", "camsim", "camsim"), scenario, "--duration",
                                   str(seconds * 3 + 120)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  env=dict(os.environ, VELMORA_RTSP_SEND_LOG=os.path.join(work, "sends.log")))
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
    print(f"{'':12}{'CPU s/s':>10}{'drawn fps':>12}{'hand-over ms':>14}{'send-to-paint ms':>18}{'p95 ms':>9}")
    for name, r in (("pane", pane), ("ffplay", ffplay)):
        figures = [f"{r[key]:.1f}" if r[key] >= 0 else "-" for key in ("handover_ms", "e2e_median_ms", "e2e_p95_ms")]
        print(f"{name:12}{r['cpu']:>10.3f}{r['fps']:>12.1f}{figures[0]:>14}{figures[1]:>18}{figures[2]:>9}")
    print(f"pane send-to-paint: {pane['e2e_pictures']} pictures paired, shortest {pane['e2e_min_ms']:.1f} ms, "
          f"{pane['rebased']} re-based timestamp step(s); ffplay reports no paint times, so it has no such figure")
    if ffplay["cpu"] > 0 and ffplay["fps"] > 0:
        print(f"ratio pane/ffplay: CPU {pane['cpu'] / ffplay['cpu']:.2f}, drawn fps {pane['fps'] / ffplay['fps']:.2f}")


if __name__ == "__main__":
    main()
