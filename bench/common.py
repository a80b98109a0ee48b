"""Shared helpers for the benchmarks: start the headless shell on a data
folder, call commands over its HTTP contract, and summarise timings."""
import http.client
import json
import os
import statistics
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = os.environ.get("QUILLBEE_BINARY", os.path.join(ROOT, "build", "quillbee"))


class Shell:
    def __init__(self, data_dir, token="bench-token"):
        env = dict(os.environ, QUILLBEE_DATA_DIR=data_dir, QUILLBEE_SHELL_TOKEN=token)
        self.started = time.perf_counter()
        self.proc = subprocess.Popen([BINARY, "--headless"], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        self.ready_seconds = time.perf_counter() - self.started
        if not line.startswith("listening on http://127.0.0.1:"):
            raise RuntimeError("shell did not start: " + line + self.proc.stderr.read())
        self.port = int(line.split(":")[2].split("/")[0])
        self.token = token
        self.conn = http.client.HTTPConnection("127.0.0.1", self.port)

    def call(self, command, args=None, raw=None):
        body = raw if raw is not None else json.dumps(args or {}).encode()
        ctype = "application/octet-stream" if raw is not None else "application/json"
        self.conn.request("POST", "/ipc/" + command, body=body,
                          headers={"X-Quillbee-Token": self.token, "Content-Type": ctype})
        resp = self.conn.getresponse()
        data = resp.read()
        if resp.status != 200:
            raise RuntimeError(f"{command}: {resp.status} {data[:200]!r}")
        return data

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


def fresh_data_dir():
    return tempfile.mkdtemp(prefix="quillbee-bench-")


def timed(fn, repeat):
    samples = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        samples.append(time.perf_counter() - t)
    return samples


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def median(samples):
    return statistics.median(samples)
