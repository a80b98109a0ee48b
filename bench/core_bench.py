#!/usr/bin/env python3
"""Core figures through the headless shell: a one-row select round trip, a
10,000-row x 8-column select beside `sqlite3 -json` on the same file, 1,000
single-insert transactions, and the time to the ready line with a 100 MB
database. Prints figures; asserts nothing."""
import os
import shutil
import subprocess
import sys

from common import Shell, fresh_data_dir, median, ms, timed

WIDE_QUERY = ("SELECT id, course_id, title, kind, due_date, due_time, priority, status "
              "FROM assignments ORDER BY id")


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

        one = timed(lambda: shell.call("db_select", {"sql": "SELECT id, name FROM courses WHERE id = ?1",
                                                      "params": [1]}), 500)
        print(f"one-row db_select round trip (median of 500): {ms(median(one))}")

        wide = timed(lambda: shell.call("db_select", {"sql": WIDE_QUERY, "params": []}), 15)
        cli = timed(lambda: subprocess.run(["sqlite3", "-json", db, WIDE_QUERY], check=True,
                                           stdout=subprocess.DEVNULL), 15)
        ratio = median(wide) / median(cli)
        print(f"10,000-row x 8-column db_select (median of 15): {ms(median(wide))}")
        print(f"same query with sqlite3 -json (median of 15):   {ms(median(cli))}")
        print(f"ratio db_select / sqlite3 -json: {ratio:.2f} (goal: at most 1.5)")

        counter = iter(range(10**9))
        inserts = timed(lambda: shell.call("db_transaction", {"statements": [
            {"sql": "INSERT INTO notes(title, body) VALUES (?1, ?2)",
             "params": [f"Note {next(counter)}", "body"]}]}), 1000)
        print(f"1,000 single-insert db_transaction calls: {sum(inserts):.2f} s in all, "
              f"median {ms(median(inserts))}")
        shell.stop()

        # Grow the file to about 100 MB, then time a cold start to the ready line.
        sqlite3(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24000) "
                    "INSERT INTO notes(title, body) SELECT 'Long note ' || i, hex(randomblob(2048)) FROM n")
        size_mb = os.path.getsize(db) / 1e6
        starts = []
        for _ in range(3):
            shell = Shell(data)
            starts.append(shell.ready_seconds)
            shell.stop()
        print(f"start to ready line with a {size_mb:.0f} MB database (median of 3): {ms(median(starts))}")
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
