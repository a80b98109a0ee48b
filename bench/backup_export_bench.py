#!/usr/bin/env python3
"""Backups, exports and whole-database copies on a generated database of about
100 MB (tens of thousands of courses, assignments, study sessions and notes):

- `backup_create` beside the sqlite3 tool doing VACUUM INTO plus
  PRAGMA quick_check on the same file (goal: at most 1.3x);
- `export_json` beside `sqlite3 -json` dumps of the same 22 tables (goal: at
  most 2x);
- `sync_snapshot` throughput over the headless shell.

The two sides of each comparison run interleaved, one of each per round, for
at least five rounds; each figure is the median with its spread, and each
ratio is taken round by round. Prints figures; asserts nothing. Build first
(build/quillbee)."""
import os
import shutil
import subprocess
import time


from common import MIN_ROUNDS, Shell, fresh_data_dir, interleaved, median, ratio_spread, spread

ROUNDS = max(MIN_ROUNDS, int(os.environ.get("QUILLBEE_BENCH_ROUNDS", str(MIN_ROUNDS))))

TABLES = ["courses", "grade_categories", "assignments", "events", "study_topics", "study_sessions",
          "notes", "materials", "goals", "flashcard_decks", "flashcards", "flashcard_reviews",
          "quizzes", "quiz_questions", "quiz_attempts", "study_guides", "activity", "focus_sessions",
          "focus_tasks", "rewards", "owned_items", "settings"]

FILL = """
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO courses(code, name, term, instructor, credits, syllabus)
SELECT 'C' || i, 'Course ' || i, 'Fall 2026', 'Dr. ' || i, 3.5, hex(randomblob(150)) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000)
INSERT INTO assignments(course_id, title, kind, due_date, due_time, priority, estimated_minutes,
                        notes, points_earned, points_possible)
SELECT i % 20000 + 1, 'Problem set ' || i, 'assignment', '2026-12-' || printf('%02d', i % 28 + 1),
       '09:30', i % 4, 60, hex(randomblob(70)), 87.5, 100 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO study_sessions(course_id, title, planned_date, planned_start, planned_minutes, notes)
SELECT i % 20000 + 1, 'Session ' || i, '2026-11-' || printf('%02d', i % 28 + 1), '14:00', 45,
       hex(randomblob(60)) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000)
INSERT INTO notes(course_id, title, body) SELECT i % 20000 + 1, 'Note ' || i, hex(randomblob(300))
FROM n;
"""


def run_sqlite3(*args, stdout=subprocess.DEVNULL):
    subprocess.run(["sqlite3", *args], check=True, stdout=stdout)


def seconds(fn):
    t = time.perf_counter()
    result = fn()
    return time.perf_counter() - t, result


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def main():
    data = fresh_data_dir()
    scratch = fresh_data_dir()
    try:
        shell = Shell(data)
        shell.stop()
        db = os.path.join(data, "quillbee.sqlite3")
        run_sqlite3(db, FILL)
        run_sqlite3(db, "PRAGMA wal_checkpoint(TRUNCATE)")
        size = os.path.getsize(db)
        print(f"database: {size / 1e6:.1f} MB (20,000 courses, 150,000 assignments, "
              f"100,000 study sessions, 30,000 notes)")
        warm(db)

        # backup_create beside VACUUM INTO + quick_check with the command-line tool.
        cli_copy = os.path.join(scratch, "cli-copy.sqlite3")
        backups = os.path.join(data, "Backups")

        def cli_backup():
            run_sqlite3(db, f"VACUUM INTO '{cli_copy}'")
            run_sqlite3(cli_copy, "PRAGMA quick_check")

        def clear(path):
            # Each round starts from the same disk: no earlier copy to replace or prune.
            if os.path.isdir(path):
                for name in os.listdir(path):
                    os.remove(os.path.join(path, name))
            elif os.path.exists(path):
                os.remove(path)

        shell = Shell(data)
        backup = interleaved({
            "sqlite3": cli_backup,
            "backup_create": lambda: shell.call("backup_create", {}),
        }, rounds=ROUNDS, before={"sqlite3": lambda: clear(cli_copy), "backup_create": lambda: clear(backups)})
        print(f"backup_create:                            {spread(backup['backup_create'])}")
        print(f"sqlite3 VACUUM INTO + PRAGMA quick_check: {spread(backup['sqlite3'])}")
        print(f"ratio backup_create / sqlite3: {ratio_spread(backup['backup_create'], backup['sqlite3'])} "
              f"(goal: at most 1.3)")
        clear(backups)
        clear(cli_copy)

        # export_json beside sqlite3 -json dumps of the same tables.
        dest = os.path.join(scratch, "export.json")
        cli_dump = os.path.join(scratch, "dump.json")
        statements = "; ".join(f"SELECT * FROM {t} ORDER BY rowid" for t in TABLES)

        def cli_export():
            with open(cli_dump, "wb") as out:
                run_sqlite3("-json", db, statements, stdout=out)

        export = interleaved({
            "sqlite3": cli_export,
            "export_json": lambda: shell.call("export_json", {"dest": dest}),
        }, rounds=ROUNDS, before={"sqlite3": lambda: clear(cli_dump), "export_json": lambda: clear(dest)})
        print(f"export_json ({os.path.getsize(dest) / 1e6:.1f} MB written): {spread(export['export_json'])}")
        print(f"sqlite3 -json of the 22 tables ({os.path.getsize(cli_dump) / 1e6:.1f} MB): "
              f"{spread(export['sqlite3'])}")
        print(f"ratio export_json / sqlite3 -json: {ratio_spread(export['export_json'], export['sqlite3'])} "
              f"(goal: at most 2)")

        # sync_snapshot over the shell's HTTP transport.
        samples = []
        length = 0
        for _ in range(ROUNDS):
            s, body = seconds(lambda: shell.call("sync_snapshot"))
            samples.append(s)
            length = len(body)
        t = median(samples)
        print(f"sync_snapshot: {length / 1e6:.1f} MB, {spread(samples)}, {length / 1e6 / t:.1f} MB/s at the median")
        shell.stop()
    finally:
        shutil.rmtree(data, ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
