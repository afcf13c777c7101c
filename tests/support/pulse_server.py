"""A private PulseAudio server for sound tests in Python (the integration tests of listening and
talking), over tests/support/pulse-server.sh. Use it only inside the test's own network namespace.

    from pulse_server import PulseServer
    with PulseServer() as pulse:            # PULSE_SERVER is set for this process and its children
        pulse.feed_microphone(pcm_16k_mono) # bytes of s16le 16000 Hz mono into input "velmora_mic"
        recording = pulse.record_output()  # the monitor of "velmora_speaker"
        ...
        pcm = recording.stop()             # s16le 16000 Hz mono

The server has output "velmora_speaker" (null sink, the default) and input "velmora_mic" (FIFO-fed,
the default); nothing reaches the machine's own sound server.
"""
import os
import shutil
import subprocess
import tempfile
import time

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pulse-server.sh")


class PulseServer:
    def __init__(self):
        self.dir = None
        self._previous = None

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-pulse-")
        self._previous = os.environ.get("PULSE_SERVER")
        # Set before the server starts, so no client of this process can reach another server.
        os.environ["PULSE_SERVER"] = "unix:" + os.path.join(self.dir, "native")
        subprocess.run([SCRIPT, "start", self.dir], check=True, stdout=subprocess.DEVNULL, timeout=30)
        return self

    def __exit__(self, *exc):
        subprocess.run([SCRIPT, "stop", self.dir], check=False, timeout=30)
        if self._previous is None:
            os.environ.pop("PULSE_SERVER", None)
        else:
            os.environ["PULSE_SERVER"] = self._previous
        shutil.rmtree(self.dir, ignore_errors=True)

    @property
    def fifo(self):
        return os.path.join(self.dir, "mic.fifo")

    def feed_microphone(self, pcm, real_time=True):
        """Writes s16le 16000 Hz mono into the microphone, in 20 ms pieces at real-time pace."""
        fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
        os.set_blocking(fd, True)
        try:
            next_time = time.monotonic()
            for i in range(0, len(pcm), 640):
                os.write(fd, pcm[i:i + 640])
                if real_time:
                    next_time += 0.02
                    time.sleep(max(0.0, next_time - time.monotonic()))
        finally:
            os.close(fd)

    def record_output(self):
        """Starts recording what the output plays, as s16le 16000 Hz mono; the recording's stop()
        returns the bytes. Recording for as long as the player runs keeps the check independent of
        how long the player takes to start."""
        return OutputRecording(["parec", "-d", "velmora_speaker.monitor", "--raw", "--format=s16le",
                                "--rate=16000", "--channels=1", "--latency-msec=20"])


class OutputRecording:
    """A recorder writing into a temporary file (a pipe nobody reads would fill and stall it)."""

    def __init__(self, command):
        self._file = tempfile.TemporaryFile()
        self._process = subprocess.Popen(command, stdout=self._file)

    def stop(self):
        self._process.terminate()
        self._process.wait(timeout=10)
        self._file.seek(0)
        data = self._file.read()
        self._file.close()
        return data
