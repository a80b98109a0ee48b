#!/usr/bin/env python3
"""Crash trials: kill the headless shell with SIGKILL at a random moment of an
operation that writes files or data, start it again, and check what it left.

Operations: backup_create, backup_restore over the live data, backup_restore
into a damaged database (a database file replaced by garbage, so start-up
fails, restored from a backup of tens of MB), export_csv, export_json,
sync_snapshot, sync_replace, one large db_transaction and material_import of
a file of over a hundred MB.

After each kill the program is started again on the same data folder, and:
- it must start, with no start-up error, or, for the damaged database, with
  the same start-up error as before the operation;
- the row counts of courses, assignments, study_sessions and notes must be
  exactly those before the operation or those after it (after it when the
  reply had arrived before the kill);
- PRAGMA quick_check of the database (read-only, after the program exits) and
  of every finished backup file must answer "ok", and a finished export file
  must be complete, and so must a stored material;
- the damaged database's bytes must still be somewhere in the data folder;
- no temporary file may remain in the data folder (quillbee.restoring, hidden
  .partial backups, .sync-in-*/.sync-out-*, *.importing, *.copying,
  *.tmp-write).

Each operation is first timed once without a kill; kills then land uniformly
in 0 to 1.15 times that duration. Prints one line per trial and a summary of
trials per operation and failures by kind; exits 1 when a trial failed, 2
when the trials could not be run. Build first (build/quillbee).

    python3 bench/crash_trials.py --trials 200 --seed 7
"""
import argparse
import collections
import datetime
import hashlib
import http.client
import json
import os
import random
import re
import selectors
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

from common import BINARY, Shell

CORE_TABLES = ("courses", "assignments", "study_sessions", "notes")
COUNT_SQL = "SELECT " + ", ".join(f"(SELECT COUNT(*) FROM {t}) AS {t}" for t in CORE_TABLES)

# Rows of the live data and of the backup that replaces it; notes carry most
# of the bytes so that copies and checks take long enough to be hit.
LIVE_ROWS = {"courses": 12, "assignments": 400, "study_sessions": 150, "notes": 2400}
BACKUP_ROWS = {"courses": 20, "assignments": 700, "study_sessions": 260, "notes": 4200}
NOTE_BYTES = 8000
TRANSACTION_NOTES = 15000
MATERIAL_MIB = 128

START_TIMEOUT = 60
CALL_TIMEOUT = 300
KILL_SPAN = 1.15

FAILURE_KINDS = {
    "startup-failed": "the restarted program did not print its ready line",
    "startup-error": "start-up reported a database error where the data should be sound",
    "startup-error-changed": "the damaged database's start-up error is not the one seen before",
    "mixed-state": "row counts are neither those before nor those after the operation",
    "acknowledged-lost": "the operation had answered, yet the data is as before it",
    "quick-check": "the database fails PRAGMA quick_check or cannot be opened",
    "damaged-file-lost": "the damaged database's bytes are nowhere in the data folder",
    "leftover-files": "temporary files remain in the data folder after the restart",
    "bad-backup": "a file under a finished backup name is not a sound database",
    "bad-export": "a finished export file or stored material is incomplete",
    "operation-error": "the operation answered a failure before the kill",
}


def log(*parts):
    print(*parts, flush=True)


def utc_now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


class TrialShell(Shell):
    """The headless shell of one trial: start-up with a deadline, calls that
    answer (status, body) instead of raising, each on its own connection so
    that a call may run on another thread, and a kill."""

    def __init__(self, data_dir, log_path, token="crash-token"):
        env = dict(os.environ, QUILLBEE_DATA_DIR=data_dir, QUILLBEE_SHELL_TOKEN=token)
        self.token = token
        self.port = None
        self.log_path = log_path
        with open(log_path, "ab") as err:
            self.proc = subprocess.Popen([BINARY, "--headless"], env=env, stdout=subprocess.PIPE,
                                         stderr=err)
        line = self._ready_line()
        prefix = "listening on http://127.0.0.1:"
        if line.startswith(prefix):
            self.port = int(line[len(prefix):].split("/")[0])
        else:
            self.kill()
            self.failure = line or "no ready line"

    def _ready_line(self):
        selector = selectors.DefaultSelector()
        selector.register(self.proc.stdout, selectors.EVENT_READ)
        deadline = time.monotonic() + START_TIMEOUT
        line = b""
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            if not selector.select(timeout=deadline - time.monotonic()):
                break
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                break
            line += chunk
        selector.close()
        return line.decode(errors="replace").split("\n")[0].strip()

    @property
    def ready(self):
        return self.port is not None

    def call(self, command, args=None, raw=None):
        body = raw if raw is not None else json.dumps(args or {}).encode()
        ctype = "application/octet-stream" if raw is not None else "application/json"
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=CALL_TIMEOUT)
        try:
            conn.request("POST", "/ipc/" + command, body=body,
                         headers={"X-Quillbee-Token": self.token, "Content-Type": ctype})
            resp = conn.getresponse()
            return resp.status, resp.read()
        finally:
            conn.close()

    def call_json(self, command, args=None):
        status, body = self.call(command, args)
        if status != 200:
            raise RuntimeError(f"{command}: {status} {body[:300]!r}")
        return json.loads(body)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.kill()


# ---------------------------------------------------------------------------
# Fixtures, made once per run and copied into each trial


def fill_rows(db_path, rows, tag):
    """Adds rows straight into a closed database file of the program."""
    def upto(count):
        return (f"WITH RECURSIVE n(i) AS (SELECT 1 WHERE {count} > 0 "
                f"UNION ALL SELECT i + 1 FROM n WHERE i < {count})")
    course = "(SELECT MIN(id) FROM courses)"
    con = sqlite3.connect(db_path)
    con.executescript(f"""
        {upto(rows['courses'])}
        INSERT INTO courses(code, name) SELECT '{tag}' || i, 'Course {tag} ' || i FROM n;
        {upto(rows['assignments'])}
        INSERT INTO assignments(course_id, title, due_date)
        SELECT {course}, 'Problem set ' || i, '2026-12-01' FROM n;
        {upto(rows['study_sessions'])}
        INSERT INTO study_sessions(course_id, title, planned_date, planned_minutes)
        SELECT {course}, 'Session ' || i, '2026-11-02', 45 FROM n;
        {upto(rows['notes'])}
        INSERT INTO notes(title, body) SELECT 'Note ' || i, hex(randomblob({NOTE_BYTES // 2}))
        FROM n;
    """)
    con.commit()
    con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    con.close()


def write_recent_backup_state(data_dir):
    # A recent success keeps the scheduler's launch backup out of the trials.
    state = {"lastSuccessAt": utc_now(), "lastSuccessFile": None, "lastFailureAt": None,
             "lastError": None}
    with open(os.path.join(data_dir, "backup-state.json"), "w") as f:
        json.dump(state, f, indent=2)


class Fixtures:
    def __init__(self, root):
        self.root = root
        self.live_db = os.path.join(root, "live.sqlite3")
        self.backup = os.path.join(root, "quillbee-20260101-120000-000-manual.sqlite3")
        self.garbage = os.path.join(root, "garbage.bin")
        self.material = os.path.join(root, "Lecture notes.pdf")

    def build(self):
        made = os.path.join(self.root, "made")
        os.makedirs(made)
        shell = TrialShell(made, os.path.join(self.root, "fixture.log"))
        if not shell.ready:
            raise RuntimeError("the program did not start: " + shell.failure)
        shell.stop()
        db = os.path.join(made, "quillbee.sqlite3")
        fill_rows(db, LIVE_ROWS, "L")
        shutil.copyfile(db, self.live_db)
        fill_rows(db, {k: BACKUP_ROWS[k] - LIVE_ROWS[k] for k in CORE_TABLES}, "B")
        # The backup is the program's own, so that it is what a user would restore.
        shell = TrialShell(made, os.path.join(self.root, "fixture.log"))
        try:
            entry = shell.call_json("backup_create", {})
        finally:
            shell.stop()
        shutil.copyfile(entry["path"], self.backup)
        shutil.rmtree(made)
        with open(self.garbage, "wb") as f:
            f.write(b"this is not a database " + os.urandom(256 * 1024))
        with open(self.backup, "rb") as f:
            self.backup_bytes = f.read()
        digest = hashlib.sha256()
        with open(self.material, "wb") as f:
            block = os.urandom(1 << 20)
            for i in range(MATERIAL_MIB):
                chunk = i.to_bytes(8, "big") + block[8:]
                f.write(chunk)
                digest.update(chunk)
        self.material_digest = digest.hexdigest()

    def install_live(self, data_dir):
        os.makedirs(data_dir)
        shutil.copyfile(self.live_db, os.path.join(data_dir, "quillbee.sqlite3"))
        write_recent_backup_state(data_dir)

    def install_damaged(self, data_dir):
        os.makedirs(data_dir)
        shutil.copyfile(self.garbage, os.path.join(data_dir, "quillbee.sqlite3"))
        write_recent_backup_state(data_dir)


# ---------------------------------------------------------------------------
# Operations


class Operation:
    """One kind of trial: how to set up the data folder, the call that is
    interrupted, and the row counts before and after it."""

    name = ""
    damaged = False

    def __init__(self, fixtures, trial_dir):
        self.fixtures = fixtures
        self.trial_dir = trial_dir

    def install(self, data_dir):
        self.fixtures.install_live(data_dir)

    def before(self):
        return dict(LIVE_ROWS)

    def after(self):
        return self.before()

    def run(self, shell):
        raise NotImplementedError

    def check_outputs(self, counts):
        """Problems with what the operation wrote outside the data folder."""
        return []


class BackupCreate(Operation):
    name = "backup_create"

    def run(self, shell):
        return shell.call("backup_create", {})


class RestoreLive(Operation):
    name = "backup_restore"

    def after(self):
        return dict(BACKUP_ROWS)

    def run(self, shell):
        return shell.call("backup_restore", {"path": self.fixtures.backup})


class RestoreDamaged(RestoreLive):
    name = "backup_restore(damaged)"
    damaged = True

    def install(self, data_dir):
        self.fixtures.install_damaged(data_dir)

    def before(self):
        return None  # no database: the start-up error stands


class ExportJson(Operation):
    name = "export_json"

    def run(self, shell):
        os.makedirs(self.dest_dir(), exist_ok=True)
        return shell.call("export_json", {"dest": os.path.join(self.dest_dir(), "export.json")})

    def dest_dir(self):
        return os.path.join(self.trial_dir, "exported")

    def check_outputs(self, counts):
        path = os.path.join(self.dest_dir(), "export.json")
        if not os.path.exists(path):
            return []
        try:
            with open(path, "rb") as f:
                tables = json.load(f)["tables"]
            wrong = [t for t in CORE_TABLES if len(tables[t]) != counts[t]]
        except (ValueError, KeyError) as e:
            return [f"export.json does not read back: {e}"]
        return [f"export.json has wrong row counts in {', '.join(wrong)}"] if wrong else []


class ExportCsv(ExportJson):
    name = "export_csv"

    def run(self, shell):
        os.makedirs(self.dest_dir(), exist_ok=True)
        return shell.call("export_csv", {"destDir": self.dest_dir()})

    def check_outputs(self, counts):
        problems = []
        if not os.path.isdir(self.dest_dir()):
            return problems
        for folder in os.listdir(self.dest_dir()):
            for table in CORE_TABLES:
                path = os.path.join(self.dest_dir(), folder, table + ".csv")
                if not os.path.exists(path):
                    continue
                with open(path, "rb") as f:
                    text = f.read()
                lines = text.count(b"\n")
                if not text.startswith(b"\xef\xbb\xbf") or not text.endswith(b"\n") \
                        or lines != counts[table] + 1:
                    problems.append(f"{folder}/{table}.csv has {lines} lines for "
                                    f"{counts[table]} rows")
        return problems


class SyncSnapshot(Operation):
    name = "sync_snapshot"

    def run(self, shell):
        return shell.call("sync_snapshot")


class SyncReplace(Operation):
    name = "sync_replace"

    def after(self):
        return dict(BACKUP_ROWS)

    def run(self, shell):
        return shell.call("sync_replace", raw=self.fixtures.backup_bytes)


class LargeTransaction(Operation):
    name = "db_transaction"

    def after(self):
        counts = self.before()
        counts["notes"] += TRANSACTION_NOTES
        return counts

    def run(self, shell):
        statements = [{"sql": "INSERT INTO notes(title, body) VALUES (?1, ?2)",
                       "params": [f"Added {i}", "x" * 400]} for i in range(TRANSACTION_NOTES)]
        return shell.call("db_transaction", {"statements": statements})


def file_digest(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


class MaterialImport(Operation):
    """The page adds the row only after the reply, so the data stays as it was;
    what counts is that Materials holds nothing or the whole file."""

    name = "material_import"

    def run(self, shell):
        return shell.call("material_import", {"src": self.fixtures.material})

    def check_outputs(self, counts):
        folder = os.path.join(self.trial_dir, "data", "Materials")
        stored = [n for n in os.listdir(folder) if n.endswith("-Lecture notes.pdf")]
        problems = [f"{len(stored)} stored copies"] if len(stored) > 1 else []
        for name in stored:
            if file_digest(os.path.join(folder, name)) != self.fixtures.material_digest:
                problems.append(f"{name} is not the whole file")
        return problems


OPERATIONS = [BackupCreate, RestoreLive, RestoreDamaged, ExportCsv, ExportJson, SyncSnapshot,
              SyncReplace, LargeTransaction, MaterialImport]


# ---------------------------------------------------------------------------
# Checks after the restart


def is_temporary(name):
    return (name == "quillbee.restoring" or name.endswith(".restoring")
            or (name.startswith(".") and ".partial" in name)
            or name.startswith(".sync-in-") or name.startswith(".sync-out-")
            or name.endswith((".importing", ".copying", ".tmp-write")))


def temporary_files(folder):
    found = []
    for dirpath, _, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(dirpath, f), folder) for f in files
                  if is_temporary(f)]
    return sorted(found)


def quick_check(path):
    """quick_check of a closed database file, read-only; None when it is ok."""
    try:
        con = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        try:
            result = con.execute("PRAGMA quick_check").fetchone()[0]
        finally:
            con.close()
    except sqlite3.Error as e:
        return str(e)
    return None if result == "ok" else result


def finished_backups(data_dir):
    folder = os.path.join(data_dir, "Backups")
    if not os.path.isdir(folder):
        return []
    return [os.path.join(folder, n) for n in sorted(os.listdir(folder))
            if n.startswith("quillbee-") and n.endswith(".sqlite3")]


def holds_bytes(data_dir, expected):
    for name in os.listdir(data_dir):
        path = os.path.join(data_dir, name)
        if os.path.isfile(path) and os.path.getsize(path) == len(expected):
            with open(path, "rb") as f:
                if f.read() == expected:
                    return True
    return False


class Outcome:
    def __init__(self, op_name, delay):
        self.op_name = op_name
        self.delay = delay
        self.state = "?"
        self.acknowledged = False
        self.failures = []  # (kind, detail)
        self.notes = []

    def fail(self, kind, detail):
        self.failures.append((kind, detail))


def run_trial(op_class, fixtures, root, index, delay, keep_failed):
    """One trial; delay None means: let the operation finish, then kill."""
    trial_dir = tempfile.mkdtemp(prefix=f"trial-{index:04d}-", dir=root)
    data = os.path.join(trial_dir, "data")
    log_path = os.path.join(trial_dir, "program.log")
    op = op_class(fixtures, trial_dir)
    outcome = Outcome(op.name, delay)
    op.install(data)

    shell = TrialShell(data, log_path)
    if not shell.ready:
        raise RuntimeError(f"{op.name}: the program did not start before the operation: "
                           f"{shell.failure}")
    first_error = shell.call_json("app_info")["startupError"]
    if op.damaged == (first_error is None):
        raise RuntimeError(f"{op.name}: unexpected start-up state before the operation: "
                           f"{first_error!r}")

    answered = threading.Event()
    reply = {}

    def operate():
        started = time.monotonic()
        try:
            reply["status"], reply["body"] = op.run(shell)
            reply["seconds"] = time.monotonic() - started
            answered.set()
        except (OSError, http.client.HTTPException) as e:
            reply["error"] = str(e)

    worker = threading.Thread(target=operate, daemon=True)
    worker.start()
    if delay is None:
        worker.join()
    else:
        answered.wait(delay)
    outcome.acknowledged = answered.is_set()
    shell.kill()
    worker.join()
    outcome.seconds = reply.get("seconds")
    if outcome.acknowledged and reply["status"] != 200:
        outcome.fail("operation-error", f"{reply['status']} {reply['body'][:200]!r}")
    if delay is None and not outcome.acknowledged:
        outcome.fail("operation-error", reply.get("error", "no reply"))

    check_restart(op, data, log_path, first_error, outcome)

    if outcome.failures and keep_failed:
        outcome.notes.append(f"kept in {trial_dir}")
    else:
        shutil.rmtree(trial_dir, ignore_errors=True)
    return outcome


def check_restart(op, data, log_path, first_error, outcome):
    before, after = op.before(), op.after()
    shell = TrialShell(data, log_path)
    if not shell.ready:
        outcome.fail("startup-failed", shell.failure)
        outcome.state = "no start"
        return
    counts = None
    try:
        error = shell.call_json("app_info")["startupError"]
        if error is None:
            status, body = shell.call("db_select", {"sql": COUNT_SQL, "params": []})
            if status == 200:
                counts = json.loads(body)[0]
            else:
                unreadable = body.decode(errors="replace")
    except (OSError, http.client.HTTPException) as e:
        outcome.fail("startup-failed", f"the restarted program stopped answering: {e}")
        outcome.state = "no answer"
        shell.kill()
        return
    finally:
        shell.stop()
    # Looked at once the program has exited, so that clean-up it does in the
    # background after start-up has had its chance too.
    leftovers = temporary_files(data)

    if error is None and counts is None:
        outcome.state = "mixed"
        outcome.fail("mixed-state", "the row counts cannot be read: " + unreadable)
    elif counts is None:
        outcome.state = "before" if op.damaged else "no data"
        if not op.damaged:
            outcome.fail("startup-error", error)
        elif error != first_error:
            outcome.fail("startup-error-changed", error)
    elif counts == after:
        outcome.state = "after" if after != before else "unchanged"
    elif counts == before:
        outcome.state = "before"
    else:
        outcome.state = "mixed"
        outcome.fail("mixed-state", ", ".join(f"{t} {counts[t]}" for t in CORE_TABLES))
    if outcome.acknowledged and outcome.state == "before" and before != after:
        outcome.fail("acknowledged-lost", "the reply had arrived before the kill")

    if counts is not None:
        problem = quick_check(os.path.join(data, "quillbee.sqlite3"))
        if problem:
            outcome.fail("quick-check", problem)
        for problem in op.check_outputs(counts):
            outcome.fail("bad-export", problem)
    if op.damaged:
        with open(op.fixtures.garbage, "rb") as f:
            if not holds_bytes(data, f.read()):
                outcome.fail("damaged-file-lost", "no file in the data folder holds its bytes")
    for backup in finished_backups(data):
        problem = quick_check(backup)
        if problem:
            outcome.fail("bad-backup", f"{os.path.basename(backup)}: {problem}")
    if leftovers:
        outcome.fail("leftover-files", ", ".join(leftovers))
    if isinstance(op, ExportJson):
        left = temporary_files(op.dest_dir()) if os.path.isdir(op.dest_dir()) else []
        if left:
            outcome.notes.append("left in the export folder: " + ", ".join(left))


# ---------------------------------------------------------------------------
# The run


def describe(outcome):
    when = "after the reply" if outcome.delay is None else f"at {outcome.delay:.3f} s"
    ack = ", answered" if outcome.acknowledged else ""
    head = f"{outcome.op_name:<24} kill {when}{ack}: {outcome.state}"
    if not outcome.failures:
        text = head + " - ok"
    else:
        text = head + " - FAILED " + "; ".join(f"{k}: {d}" for k, d in outcome.failures)
    return text + "".join(f" ({n})" for n in outcome.notes)


def summarise(outcomes, durations, seed, elapsed):
    log("")
    log(f"crash trials: {len(outcomes)} trials, seed {seed}, {elapsed:.0f} s")
    log(f"{'operation':<24} {'timed':>8} {'trials':>6} {'answered':>8} {'before':>6} "
        f"{'after':>6} {'unchanged':>9} {'neither':>7} {'failed':>6}")
    by_op = collections.defaultdict(list)
    for o in outcomes:
        by_op[o.op_name].append(o)
    for op_class in OPERATIONS:
        group = by_op.get(op_class.name, [])
        if op_class.name not in durations:
            continue
        log(f"{op_class.name:<24} {durations[op_class.name]:>7.2f}s {len(group):>6} "
            f"{sum(o.acknowledged for o in group):>8} "
            f"{sum(o.state == 'before' for o in group):>6} "
            f"{sum(o.state == 'after' for o in group):>6} "
            f"{sum(o.state == 'unchanged' for o in group):>9} "
            f"{sum(o.state not in ('before', 'after', 'unchanged') for o in group):>7} "
            f"{sum(bool(o.failures) for o in group):>6}")
    export_left = sum(any(n.startswith("left in the export folder") for n in o.notes)
                      for o in outcomes)
    if export_left:
        log(f"export trials that left a temporary file in the chosen folder (outside the data "
            f"folder, not counted as failures): {export_left}")
    kinds = collections.Counter(k for o in outcomes for k in {k for k, _ in o.failures})
    failed = sum(bool(o.failures) for o in outcomes)
    log(f"failed trials: {failed} of {len(outcomes)}")
    for kind, count in kinds.most_common():
        ops = sorted({o.op_name for o in outcomes if any(k == kind for k, _ in o.failures)})
        log(f"  {kind}: {count} trials ({', '.join(ops)}) - {FAILURE_KINDS[kind]}")
    left = collections.Counter(pattern for o in outcomes for k, d in o.failures
                               if k == "leftover-files" for pattern in leftover_patterns(d))
    for pattern, count in left.most_common():
        log(f"    {pattern}: left by {count} trials")


def leftover_patterns(detail):
    """The kinds of file named in a leftover-files detail, stamps and process ids elided."""
    names = detail.split(", ")
    return sorted({re.sub(r"\d{8}-\d{6}-\d{3}", "*", re.sub(r"-\d+\.sqlite3", "-*.sqlite3", n))
                   for n in names})


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--trials", type=int, default=20, help="number of killed runs (20)")
    parser.add_argument("--seed", type=int, default=None, help="random seed (default: random)")
    parser.add_argument("--only", action="append", default=[],
                        help="run only this operation (repeatable): " +
                             ", ".join(o.name for o in OPERATIONS))
    parser.add_argument("--keep-failed", action="store_true",
                        help="keep the data folders of failed trials")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    rng = random.Random(seed)
    operations = [o for o in OPERATIONS if not args.only or o.name in args.only]
    if not operations:
        parser.error("no such operation")
    if not os.access(BINARY, os.X_OK):
        log(f"crash trials: {BINARY} is missing; build first")
        return 2

    started = time.monotonic()
    root = tempfile.mkdtemp(prefix="quillbee-crash-")
    outcomes = []
    try:
        log(f"crash trials: seed {seed}, {args.trials} trials, data under {root}")
        fixtures = Fixtures(root)
        fixtures.build()
        log(f"fixtures: live database {os.path.getsize(fixtures.live_db) / 1e6:.1f} MB, "
            f"backup {len(fixtures.backup_bytes) / 1e6:.1f} MB")

        # Each operation once without a kill: its duration spans the kill
        # moments, and it must pass every check itself.
        durations = {}
        for op_class in operations:
            outcome = run_trial(op_class, fixtures, root, 0, None, args.keep_failed)
            log("timing   " + describe(outcome) + f" in {outcome.seconds or 0:.3f} s")
            if outcome.failures or outcome.seconds is None:
                log(f"crash trials: {op_class.name} does not pass without a kill")
                return 2
            durations[op_class.name] = outcome.seconds

        order = []
        for i in range(args.trials):
            if i % len(operations) == 0:
                batch = list(operations)
                rng.shuffle(batch)
                order += batch
        for i in range(args.trials):
            op_class = order[i]
            delay = rng.uniform(0, durations[op_class.name] * KILL_SPAN)
            outcome = run_trial(op_class, fixtures, root, i + 1, delay, args.keep_failed)
            outcomes.append(outcome)
            log(f"trial {i + 1:>3}/{args.trials} " + describe(outcome))
        summarise(outcomes, durations, seed, time.monotonic() - started)
    except RuntimeError as e:
        log(f"crash trials could not run: {e}")
        return 2
    finally:
        if not any(o.failures for o in outcomes) or not args.keep_failed:
            shutil.rmtree(root, ignore_errors=True)
        else:
            for name in os.listdir(root):
                path = os.path.join(root, name)
                if name.startswith("trial-"):
                    continue
                if os.path.isdir(path):
                    shutil.rmtree(path, ignore_errors=True)
                else:
                    os.remove(path)
    return 1 if any(o.failures for o in outcomes) else 0


if __name__ == "__main__":
    sys.exit(main())
