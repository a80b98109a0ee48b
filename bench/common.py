"""Shared helpers for the benchmarks: start the headless shell on a data
folder, call commands over its HTTP contract, run the sides of a comparison
in turn, and summarise timings as a median with its spread.

A single run says little on a shared machine: every figure here comes from at
least five runs, and the two sides of a comparison run interleaved (one of
each per round), so that a slow moment hits both sides alike."""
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


MIN_ROUNDS = 5


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def median(samples):
    return statistics.median(samples)


def interleaved(sides, rounds=MIN_ROUNDS, before=None):
    """Runs every side once per round, in the given order, for `rounds` rounds
    (at least MIN_ROUNDS); answers {name: [seconds of each round]}. `before`
    maps a side to untimed work to do before each of its runs."""
    rounds = max(rounds, MIN_ROUNDS)
    before = before or {}
    samples = {name: [] for name in sides}
    for _ in range(rounds):
        for name, fn in sides.items():
            if name in before:
                before[name]()
            t = time.perf_counter()
            fn()
            samples[name].append(time.perf_counter() - t)
    return samples


def spread(samples, unit=ms):
    """"median X, spread lo–hi over n runs" for timings (or any values with `unit`)."""
    return (f"median {unit(median(samples))}, spread {unit(min(samples))}–{unit(max(samples))} "
            f"over {len(samples)} runs")


def ratio_spread(numerators, denominators):
    """The ratio of two interleaved sides, round by round: "median R, spread lo–hi over n rounds"."""
    ratios = [a / b for a, b in zip(numerators, denominators)]
    return (f"median {median(ratios):.2f}, spread {min(ratios):.2f}–{max(ratios):.2f} "
            f"over {len(ratios)} rounds")
