#!/usr/bin/env python3
"""What the core's bounds cost and keep: for each hostile request, the time until
the shell answers it, the program's peak memory (VmHWM) afterwards, and whether
another command was answered meanwhile (the longest app_info round trip seen
while the request ran). Prints figures; asserts nothing. Timings on a shared
machine are inflated; each case starts a fresh shell so peaks do not mix."""
import json
import os
import shutil
import socket
import sys
import threading
import time

from common import Shell, fresh_data_dir

MIB = 1 << 20
# Runs only the cases whose label contains this text (all when empty).
ONLY = " ".join(sys.argv[1:])


def peak_mib(shell):
    with open(f"/proc/{shell.proc.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


class Prober:
    """Calls app_info on its own connections in a loop; remembers the slowest."""

    def __init__(self, shell):
        self.shell, self.slowest, self.calls, self.failed = shell, 0.0, 0, 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while not self.stop.is_set():
            t = time.perf_counter()
            try:
                status, _ = raw_request(self.shell, "app_info", b"{}", "application/json", timeout=120)
                ok = status == 200
            except OSError:
                ok = False
            self.slowest = max(self.slowest, time.perf_counter() - t)
            self.calls += 1
            self.failed += 0 if ok else 1
            time.sleep(0.05)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def raw_request(shell, command, body, ctype, token=True, timeout=600):
    s = socket.create_connection(("127.0.0.1", shell.port), timeout=timeout)
    head = (f"POST /ipc/{command} HTTP/1.1\r\nHost: 127.0.0.1:{shell.port}\r\n"
            f"Content-Type: {ctype}\r\nContent-Length: {len(body)}\r\n")
    if token:
        head += f"X-Quillbee-Token: {shell.token}\r\n"
    s.sendall((head + "\r\n").encode())
    try:
        view = memoryview(body)
        for at in range(0, len(body), 4 * MIB):
            s.sendall(view[at:at + 4 * MIB])
    except OSError:
        pass  # refused before the body: the answer is already waiting
    data = s.recv(65536)
    answered = time.perf_counter()
    while data:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    s.close()
    status = int(data.split(b" ", 2)[1]) if data.startswith(b"HTTP/") else 0
    FIRST_BYTE[0] = answered
    return status, data.split(b"\r\n\r\n", 1)[-1]


FIRST_BYTE = [0.0]  # when the last raw_request's answer began to arrive


def case(label, fn):
    if ONLY and ONLY not in label:
        return
    data = fresh_data_dir()
    shell = Shell(data)
    shell.data_dir = data
    try:
        with Prober(shell) as prober:
            t = time.perf_counter()
            outcome = fn(shell)
            took = FIRST_BYTE[0] - t
        print(f"{label}: answered after {took:.1f} s ({outcome}); peak {peak_mib(shell):.0f} MiB; "
              f"other commands meanwhile: {prober.calls} calls, {prober.failed} failed, "
              f"slowest {prober.slowest * 1000:.0f} ms")
    finally:
        shell.stop()
        shutil.rmtree(data, ignore_errors=True)


def sql(shell, command, statement):
    body = json.dumps({"sql": statement, "params": []}).encode()
    status, reply = raw_request(shell, command, body, "application/json")
    return f"{status} {reply[:90].decode(errors='replace')}"


def main():
    gib = bytes(1024 * MIB)
    case("1 GiB body without the token", lambda s: raw_request(
        s, "sync_replace", gib, "application/octet-stream", token=False)[0])
    del gib
    body = bytes(512 * MIB)
    case("512 MiB sync_replace body (joined, then rejected)", lambda s: " ".join(
        map(str, (lambda r: (r[0], r[1][:60].decode(errors="replace")))(raw_request(
            s, "sync_replace", body, "application/octet-stream")))))
    del body

    long_text = "(SELECT printf('%.*c', 8000000, 'a'))"
    for label, statement in [
        ("GLOB, longest text and pattern",
         f"SELECT {long_text} GLOB '*' || printf('%.*c', 497, 'a') || 'b*'"),
        ("LIKE, longest text and pattern",
         f"SELECT {long_text} LIKE '%' || printf('%.*c', 497, 'a') || 'b%'"),
        ("instr, longest text and half-length needle",
         f"SELECT instr({long_text}, printf('%.*c', 4000000, 'a') || 'b')"),
        ("replace, longest text and half-length pattern",
         f"SELECT length(replace({long_text}, printf('%.*c', 4000000, 'a') || 'b', 'x'))"),
        ("printf('%.*c', 999999999, 'x')", "SELECT printf('%.*c', 999999999, 'x') AS x"),
        ("endless 100 kB rows",
         "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) "
         "SELECT printf('%.*c', 100000, 'x') AS x FROM r"),
    ]:
        case(label, lambda s, st=statement: sql(s, "db_select", st))

    def runaway_insert(shell):
        shell.call("db_execute", {"sql": "INSERT INTO notes(title, body) VALUES ('seed', '')",
                                  "params": []})
        outcome = sql(shell, "db_execute",
                      "INSERT INTO notes(title, body) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL "
                      "SELECT i + 1 FROM r) SELECT 'n', printf('%.*c', 100000, 'x') FROM r")
        wal = os.path.getsize(os.path.join(shell.data_dir, "quillbee.sqlite3-wal"))
        return f"{outcome}; -wal afterwards {wal / MIB:.1f} MiB"

    case("runaway INSERT", runaway_insert)


if __name__ == "__main__":
    main()
