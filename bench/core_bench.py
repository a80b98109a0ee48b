#!/usr/bin/env python3
"""Core figures through the headless shell: a one-row select round trip, a
10,000-row x 8-column select beside `sqlite3 -json` on the same file (the two
sides interleaved, round by round), single-insert transactions, and the time
to the ready line with a 100 MB database. Every figure is a median over at
least five runs with its spread. Prints figures; asserts nothing."""
import os
import shutil
import subprocess
import sys

from common import (MIN_ROUNDS, Shell, fresh_data_dir, interleaved, median, ms, ratio_spread, spread,
                    timed)

WIDE_QUERY = ("SELECT id, course_id, title, kind, due_date, due_time, priority, status "
              "FROM assignments ORDER BY id")
ROUNDS = max(MIN_ROUNDS, int(os.environ.get("QUILLBEE_BENCH_ROUNDS", "7")))


def sqlite3(db, sql):
    subprocess.run(["sqlite3", db, sql], check=True, stdout=subprocess.DEVNULL)


def main():
    data = fresh_data_dir()
    try:
        shell = Shell(data)
        db = os.path.join(data, "quillbee.sqlite3")
        shell.call("db_transaction", {"statements": [
            {"sql": "INSERT INTO courses(name, code) VALUES ('Biology', 'BIO 101')"}]})
        shell.stop()
        sqlite3(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                    "INSERT INTO assignments(course_id, title, kind, due_date, due_time, priority, status) "
                    "SELECT 1, 'Problem set ' || i, 'assignment', '2026-12-' || printf('%02d', i % 28 + 1), "
                    "'09:30', i % 4, 'todo' FROM n")
        shell = Shell(data)

        # Each round is the median of 100 calls; the figure is the median of the rounds.
        one = [median(timed(lambda: shell.call("db_select", {
            "sql": "SELECT id, name FROM courses WHERE id = ?1", "params": [1]}), 100))
            for _ in range(ROUNDS)]
        print(f"one-row db_select round trip (rounds of 100 calls): {spread(one)}")

        wide = interleaved({
            "db_select": lambda: shell.call("db_select", {"sql": WIDE_QUERY, "params": []}),
            "sqlite3 -json": lambda: subprocess.run(["sqlite3", "-json", db, WIDE_QUERY], check=True,
                                                    stdout=subprocess.DEVNULL),
        }, rounds=max(ROUNDS, 15))
        print(f"10,000-row x 8-column db_select:  {spread(wide['db_select'])}")
        print(f"same query with sqlite3 -json:    {spread(wide['sqlite3 -json'])}")
        print(f"ratio db_select / sqlite3 -json:  {ratio_spread(wide['db_select'], wide['sqlite3 -json'])} "
              f"(goal: at most 1.5)")

        counter = iter(range(10**9))
        insert = lambda: shell.call("db_transaction", {"statements": [
            {"sql": "INSERT INTO notes(title, body) VALUES (?1, ?2)",
             "params": [f"Note {next(counter)}", "body"]}]})
        rounds = [timed(insert, 200) for _ in range(ROUNDS)]
        print(f"single-insert db_transaction, rounds of 200 calls: per call "
              f"{spread([median(r) for r in rounds])}; "
              f"per round {spread([sum(r) for r in rounds], unit=lambda s: f'{s:.2f} s')}")
        shell.stop()

        # Grow the file to about 100 MB, then time a cold start to the ready line.
        sqlite3(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24000) "
                    "INSERT INTO notes(title, body) SELECT 'Long note ' || i, hex(randomblob(2048)) FROM n")
        size_mb = os.path.getsize(db) / 1e6
        starts = []
        for _ in range(ROUNDS):
            shell = Shell(data)
            starts.append(shell.ready_seconds)
            shell.stop()
        print(f"start to ready line with a {size_mb:.0f} MB database: {spread(starts)}")
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
