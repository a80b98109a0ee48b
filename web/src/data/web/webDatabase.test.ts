import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LATER_REFERENCE, ref } from "../db";
import { MIGRATIONS, type Migration } from "../migrations";
import { FILE_DAMAGED, inspectDatabaseBytes, NEWER_BACKUP, NOT_A_BACKUP } from "./inspectDatabaseBytes";
import { clearLocalUserData, requestPersistentStorage } from "./localUserData";
import { exportDatabase, openFromBytes, readRow, sqliteEngine, userVersion, type Sqlite3Static } from "./sqliteEngine";
import { STATEMENT_NOT_ALLOWED } from "./statementGuard";
import { openWebDatabase, QUIET_SAVE_WAIT_MS, SAVE_DELAY_MS, type WebDatabase } from "./webDatabase";
import { NEWER_DATA, runWebMigrations } from "./webMigrations";
import { createMemoryStore, createWebStore, type KeyValueStore } from "./webStore";

let sqlite3: Sqlite3Static;
let store: KeyValueStore;
const opened: WebDatabase[] = [];

beforeEach(async () => {
  sqlite3 = await sqliteEngine();
  store = createWebStore(() => new IDBFactory());
});

afterEach(async () => {
  for (const db of opened.splice(0)) await db.flush();
});

async function open(key = "db:u1", options: { migrations?: readonly Migration[] } = {}): Promise<WebDatabase> {
  const db = await openWebDatabase(key, { store, ...options });
  opened.push(db);
  return db;
}

/** The bytes of a database migrated up to `version`, with one course in it. */
function fileAt(version: number): Uint8Array {
  const db = openFromBytes(sqlite3, null);
  runWebMigrations(db, MIGRATIONS.slice(0, version));
  db.exec("INSERT INTO courses (name) VALUES ('Kept')");
  const bytes = exportDatabase(sqlite3, db);
  db.close();
  return bytes;
}

function versionOf(bytes: unknown): number {
  const db = openFromBytes(sqlite3, bytes as Uint8Array);
  try {
    return userVersion(db);
  } finally {
    db.close();
  }
}

describe("the browser store", () => {
  it("lists exactly the keys that begin with a prefix, in order", async () => {
    for (const key of ["db:u1", "db:u1:pre-update", "db:u10", "db:u", "dc:u1", "db:u1\uffff", "sync:u1"]) {
      await store.set(key, 1);
    }
    expect(await store.keys("db:u1")).toEqual(["db:u1", "db:u10", "db:u1:pre-update", "db:u1\uffff"]);
    expect(await store.keys("db:")).toHaveLength(5);
    expect(await store.keys("nothing")).toEqual([]);
  });

  it("keeps bytes, replaces on set and forgets on del", async () => {
    await store.set("k", new Uint8Array([1, 2, 3]));
    expect(await store.get("k")).toEqual(new Uint8Array([1, 2, 3]));
    await store.set("k", { dirty: true });
    expect(await store.get("k")).toEqual({ dirty: true });
    await store.del("k");
    expect(await store.get("k")).toBeUndefined();
  });

  it("reports a browser without IndexedDB in the user's words", async () => {
    const none = createWebStore(() => {
      throw new Error("This browser can’t store data (private browsing?).");
    });
    await expect(none.get("k")).rejects.toThrow("This browser can’t store data (private browsing?).");
  });
});

describe("opening the web database", () => {
  it("creates the user's database at once on a first visit, at the newest version", async () => {
    await open();
    const saved = await store.get("db:u1");
    expect(saved).toBeInstanceOf(Uint8Array);
    expect(versionOf(saved)).toBe(6);
    expect(await store.get("db:u1:pre-update")).toBeUndefined();
  });

  it("keeps version-3 bytes under pre-update and migrates them", async () => {
    const old = fileAt(3);
    await store.set("db:u1", old);
    const db = await open();
    expect(await db.select("PRAGMA user_version")).toEqual([{ user_version: 6 }]);
    expect(await db.select("SELECT name FROM courses")).toEqual([{ name: "Kept" }]);
    expect(await store.get("db:u1:pre-update")).toEqual(old);
  });

  it("leaves the stored bytes as they were when step 4 fails, and says so", async () => {
    const old = fileAt(3);
    await store.set("db:u1", old);
    const broken = MIGRATIONS.map((m) => (m.version === 4 ? { ...m, sql: `${m.sql}\nINSERT INTO no_such_table VALUES (1);` } : m));
    await expect(open("db:u1", { migrations: broken })).rejects.toBe(
      "Updating your data failed (step 4): no such table: no_such_table. Nothing was changed.",
    );
    expect(await store.get("db:u1")).toEqual(old);
  });

  it("stores the pre-update copy before the opening answers, and before any save of the key", async () => {
    const old = fileAt(3);
    const memory = createMemoryStore({ "db:u1": old });
    const writes: string[] = [];
    let landCopy = () => {};
    const set = memory.set;
    memory.set = async (key, value) => {
      writes.push(`${key} started`);
      // The copy takes as long as the test says: nothing may go ahead of it.
      if (key.endsWith(":pre-update")) await new Promise<void>((done) => (landCopy = done));
      await set(key, value);
      writes.push(`${key} stored`);
    };
    let answered = false;
    const opening = openWebDatabase("db:u1", { store: memory }).then((db) => {
      answered = true;
      return db;
    });
    await vi.waitFor(() => expect(writes).toEqual(["db:u1:pre-update started"]));
    await new Promise((done) => setTimeout(done, 20));
    expect(answered).toBe(false);
    landCopy();
    const db = await opening;
    await db.execute("INSERT INTO courses (name) VALUES ('New')");
    await db.flush();
    expect(writes).toEqual(["db:u1:pre-update started", "db:u1:pre-update stored", "db:u1 started", "db:u1 stored"]);
    expect(memory.data.get("db:u1:pre-update")).toEqual(old);
    expect(versionOf(memory.data.get("db:u1"))).toBe(6);
  });

  it.each([
    ["the copy fails", false],
    ["the copy and the migration both fail", true],
  ])("fails the opening and leaves the stored file as it was when %s", async (_case, migrationFails) => {
    const old = fileAt(3);
    const memory = createMemoryStore({ "db:u1": old, "db:u1:pre-update": "an earlier copy" });
    const set = memory.set;
    const written: string[] = [];
    memory.set = async (key, value) => {
      written.push(key);
      if (key.endsWith(":pre-update")) throw new Error("The quota was exceeded.");
      await set(key, value);
    };
    const migrations = migrationFails ? MIGRATIONS.map((m) => (m.version === 4 ? { ...m, sql: "INSERT INTO no_such_table VALUES (1);" } : m)) : MIGRATIONS;
    await expect(openWebDatabase("db:u1", { store: memory, migrations })).rejects.toThrow("The quota was exceeded.");
    expect(written).toEqual(["db:u1:pre-update"]);
    expect(memory.data.get("db:u1")).toBe(old);
    expect(memory.data.get("db:u1:pre-update")).toBe("an earlier copy");
  });

  it("answers before the copy when asked, and holds every save of the key until the copy has landed", async () => {
    const old = fileAt(3);
    const memory = createMemoryStore({ "db:u1": old });
    const writes: string[] = [];
    let landCopy = () => {};
    const set = memory.set;
    memory.set = async (key, value) => {
      if (key.endsWith(":pre-update")) await new Promise<void>((done) => (landCopy = done));
      await set(key, value);
      writes.push(key);
    };
    const db = await openWebDatabase("db:u1", { store: memory, beforeCopy: true });
    await db.execute("INSERT INTO courses (name) VALUES ('New')");
    const flushed = db.flush();
    await new Promise((done) => setTimeout(done, 20));
    expect(writes).toEqual([]);
    expect(memory.data.get("db:u1")).toBe(old);
    landCopy();
    await db.copied;
    await flushed;
    expect(writes).toEqual(["db:u1:pre-update", "db:u1"]);
    expect(memory.data.get("db:u1:pre-update")).toBe(old);
  });

  it("saves nothing ever after a copy that failed, when it answered before the copy", async () => {
    const old = fileAt(3);
    const memory = createMemoryStore({ "db:u1": old });
    const set = memory.set;
    memory.set = async (key, value) => {
      if (key.endsWith(":pre-update")) throw new Error("The quota was exceeded.");
      await set(key, value);
    };
    const db = await openWebDatabase("db:u1", { store: memory, beforeCopy: true });
    await expect(db.copied).rejects.toThrow("The quota was exceeded.");
    await db.execute("INSERT INTO courses (name) VALUES ('New')");
    await expect(db.flush()).rejects.toThrow("The quota was exceeded.");
    await db.execute("INSERT INTO courses (name) VALUES ('Newer')");
    await expect(db.flush()).rejects.toThrow("The quota was exceeded.");
    expect(memory.data.get("db:u1")).toBe(old);
    expect(memory.data.has("db:u1:pre-update")).toBe(false);
    db.close();
  });

  it("takes a read already under way instead of reading the key again", async () => {
    const memory = createMemoryStore({ "db:u1": fileAt(6) });
    const reads: string[] = [];
    const get = memory.get;
    memory.get = async (key) => {
      reads.push(key);
      return get(key);
    };
    const db = await openWebDatabase("db:u1", { store: memory, stored: get("db:u1") });
    expect(await db.select("SELECT name FROM courses")).toEqual([{ name: "Kept" }]);
    expect(reads).toEqual([]);
    db.close();
  });

  it("hands the copy its bytes once the engine holds the file, so the copy may take them over", async () => {
    const old = fileAt(3);
    const memory = createMemoryStore({ "db:u1": old.slice() });
    const copies: Uint8Array[] = [];
    const db = await openWebDatabase("db:u1", {
      store: memory,
      // As a copy in another thread does: the bytes move there, and the opening's own buffer is emptied.
      storeCopy: async (key, bytes) => {
        expect(key).toBe("db:u1:pre-update");
        copies.push(bytes.slice());
        const channel = new MessageChannel();
        channel.port1.postMessage(null, [bytes.buffer as ArrayBuffer]);
        channel.port1.close();
      },
    });
    expect(await db.select("SELECT name FROM courses")).toEqual([{ name: "Kept" }]);
    expect(await db.select("PRAGMA user_version")).toEqual([{ user_version: 6 }]);
    expect(copies).toEqual([old]);
    await db.execute("INSERT INTO courses (name) VALUES ('New')");
    await db.flush();
    expect(versionOf(memory.data.get("db:u1"))).toBe(6);
  });

  it.each([
    ["opened from a file's bytes", () => fileAt(3)],
    ["begun empty", () => null],
  ])("exports a database %s as the engine's own export does, after writes too", (_case, bytes) => {
    const db = openFromBytes(sqlite3, bytes());
    runWebMigrations(db);
    db.exec("INSERT INTO notes (title, body) SELECT 'Note', hex(randomblob(3000)) FROM (SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3)");
    const exported = exportDatabase(sqlite3, db);
    expect(exported).toEqual(sqlite3.capi.sqlite3_js_db_export(db));
    expect(exported.byteOffset === 0 && exported.byteLength === exported.buffer.byteLength).toBe(true);
    db.close();
    expect(versionOf(exported)).toBe(6);
  });

  it("opens a file saved in write-ahead-log mode without changing the caller's bytes", () => {
    const wal = fileAt(5).slice();
    wal[18] = 2;
    wal[19] = 2;
    const db = openFromBytes(sqlite3, wal);
    expect(db.selectValue("SELECT name FROM courses")).toBe("Kept");
    db.close();
    expect([wal[18], wal[19]]).toEqual([2, 2]);
  });

  it("refuses a version-7 file, in the runner and in the check", async () => {
    const db = openFromBytes(sqlite3, fileAt(6));
    db.exec("PRAGMA user_version = 7");
    const newer = exportDatabase(sqlite3, db);
    expect(() => runWebMigrations(db)).toThrow(NEWER_DATA);
    db.close();
    expect(inspectDatabaseBytes(sqlite3, newer)).toEqual({ ok: false, reason: NEWER_BACKUP });
    await store.set("db:u1", newer);
    await expect(open()).rejects.toBe(NEWER_DATA);
    expect(await store.get("db:u1:pre-update")).toBeUndefined();
  });
});

describe("the web database's statements", () => {
  it("refuses PRAGMA through execute but answers it through select", async () => {
    const db = await open();
    await expect(db.execute("PRAGMA user_version")).rejects.toBe(STATEMENT_NOT_ALLOWED);
    await expect(db.transaction([{ sql: "SELECT 1" }, { sql: " drop table courses" }])).rejects.toBe(STATEMENT_NOT_ALLOWED);
    expect(await db.select("PRAGMA user_version")).toEqual([{ user_version: 6 }]);
  });

  it("runs no second statement hidden behind an allowed one", async () => {
    const db = await open();
    await expect(db.execute("DELETE FROM courses; DROP TABLE courses")).rejects.toBe(STATEMENT_NOT_ALLOWED);
    expect(await db.select("SELECT count(*) AS n FROM sqlite_master WHERE name = 'courses'")).toEqual([{ n: 1 }]);
    // a closing semicolon or comment is not a second statement
    await expect(db.execute("DELETE FROM courses; -- done")).resolves.toMatchObject({ changes: 0 });
  });

  it.each([
    ["integers, large ones too", "SELECT 1 AS a, -7 AS b, 9007199254740993 AS c, 0 AS d", []],
    ["reals, and the non-finite ones as null", "SELECT 1.5 AS a, 1e999 AS b, -1e999 AS c, 0.1 + 0.2 AS d", []],
    ["null and blobs as null", "SELECT NULL AS a, x'00ff' AS b, zeroblob(3) AS c", []],
    ["text in any script, empty text too", "SELECT 'Zoë 📚 日本' AS a, '' AS b, ?1 AS c", ["Ω\u0000x"]],
    ["a name twice (the later value wins)", "SELECT 1 AS a, 2 AS a", []],
    ["bound parameters, booleans as 1 and 0", "SELECT ?1 AS a, ?2 AS b, ?3 AS c, ?4 AS d", [true, false, null, 2.25]],
    ["rows of a table", "SELECT id, name, code FROM courses ORDER BY id", []],
    ["no rows", "SELECT * FROM courses WHERE id < 0", []],
    ["several statements", "SELECT 1 AS a; SELECT 2 AS b", []],
    ["no statement at all", "  -- nothing\n", []],
  ] as const)("reads %s as the engine's own row objects give them", async (_case, sql, bind) => {
    const db = await open();
    await db.execute("INSERT INTO courses (name, code) VALUES ('Zoë', ''), ('Second', 'SEC 2')");
    const raw = (db as unknown as { raw(): import("./sqliteEngine").Database }).raw();
    const expected = (raw.exec({ sql, bind: bind.length ? bind.map((v) => (typeof v === "boolean" ? Number(v) : v)) : undefined, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[]).map(readRow);
    expect(await db.select(sql, [...bind])).toEqual(expected);
  });

  it("fails a broken query with the engine's message", async () => {
    const db = await open();
    await expect(db.select("SELECT * FROM no_such_table")).rejects.toBe("no such table: no_such_table");
  });

  it("binds booleans as 1 and 0 and answers changes and the last row id", async () => {
    const db = await open();
    const first = await db.execute("INSERT INTO courses (name, archived) VALUES (?1, ?2)", ["Chem", true]);
    expect(first).toEqual({ changes: 1, lastInsertId: 1 });
    expect(await db.select("SELECT archived FROM courses WHERE id = ?1", [1])).toEqual([{ archived: 1 }]);
  });

  it("resolves statement references within a transaction", async () => {
    const db = await open();
    const results = await db.transaction([
      { sql: "INSERT INTO courses (name) VALUES ('Bio')" },
      { sql: "INSERT INTO assignments (course_id, title) VALUES (?1, 'Lab')", params: [ref(0)] },
    ]);
    expect(results.map((r) => r.changes)).toEqual([1, 1]);
    expect(await db.select("SELECT c.name FROM assignments a JOIN courses c ON c.id = a.course_id")).toEqual([{ name: "Bio" }]);
  });

  it.each([
    ["a later statement", 1],
    ["itself", 0],
    ["a negative index", -1],
    ["a fraction", 0.5],
  ])("rolls back a reference to %s", async (_case, k) => {
    const db = await open();
    await expect(
      db.transaction([
        { sql: "INSERT INTO courses (name) VALUES ('Gone')", params: [] },
        { sql: "UPDATE courses SET name = 'x' WHERE id = ?1", params: [ref(k + (k === 0 ? 1 : 0))] },
      ]),
    ).rejects.toBe(LATER_REFERENCE);
    expect(await db.select("SELECT * FROM courses")).toEqual([]);
  });

  it("keeps the old database when a replacement cannot be migrated", async () => {
    const db = await open();
    await db.execute("INSERT INTO courses (name) VALUES ('Mine')");
    const other = openFromBytes(sqlite3, fileAt(6));
    other.exec("PRAGMA user_version = 7");
    const newer = exportDatabase(sqlite3, other);
    other.close();
    await expect(db.replace(newer)).rejects.toBe(NEWER_DATA);
    expect(await db.select("SELECT name FROM courses")).toEqual([{ name: "Mine" }]);
    await db.replace(fileAt(3));
    expect(await db.select("SELECT name FROM courses")).toEqual([{ name: "Kept" }]);
    expect(versionOf(await store.get("db:u1"))).toBe(6);
  });
});

describe("saving the web database", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("saves a change after a quiet spell a moment later, one that follows a save 250 ms after the last change, and on a flush", async () => {
    vi.useFakeTimers();
    const memory = createMemoryStore();
    // A first visit stores its new database at once.
    const db = await openWebDatabase("db:u1", { store: memory });
    const saved = () => openFromBytes(sqlite3, memory.data.get("db:u1") as Uint8Array).selectValue("SELECT count(*) FROM courses");
    const heard = vi.fn();
    const stop = db.onChange(heard);
    await db.execute("INSERT INTO courses (name) VALUES ('One')");
    expect(heard).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 10);
    await db.execute("INSERT INTO courses (name) VALUES ('Two')");
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 10);
    expect(saved()).toBe(0);
    await vi.advanceTimersByTimeAsync(10);
    expect(saved()).toBe(2);

    // Quiet for the delay since that save: the next change is stored a moment later, and a change
    // meanwhile joins that save rather than putting it off.
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    await db.execute("INSERT INTO courses (name) VALUES ('Three')");
    await vi.advanceTimersByTimeAsync(QUIET_SAVE_WAIT_MS - 10);
    await db.execute("INSERT INTO courses (name) VALUES ('Four')");
    expect(saved()).toBe(2);
    await vi.advanceTimersByTimeAsync(10);
    expect(saved()).toBe(4);

    stop();
    await db.execute("INSERT INTO courses (name) VALUES ('Five')");
    expect(heard).toHaveBeenCalledTimes(4);
    await db.flush();
    expect(saved()).toBe(5);
  });

  it("tells when the changes made so far are in the store, and when their save failed", async () => {
    vi.useFakeTimers();
    const memory = createMemoryStore();
    const db = await openWebDatabase("db:u1", { store: memory });
    await db.whenStored();
    const set = memory.set;
    let release = () => {};
    memory.set = (key, value) => new Promise<void>((done) => (release = () => void set(key, value).then(done)));
    await db.execute("INSERT INTO courses (name) VALUES ('One')");
    let stored = false;
    void db.whenStored().then(() => (stored = true));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(stored).toBe(false);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(stored).toBe(true);

    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    memory.set = async () => {
      throw new Error("quota");
    };
    await db.execute("INSERT INTO courses (name) VALUES ('Two')");
    const failed = db.whenStored();
    failed.catch(() => undefined);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    await expect(failed).rejects.toThrow("quota");
    memory.set = set;
    error.mockRestore();
  });

  it("logs a failed save and tries again with the next change", async () => {
    vi.useFakeTimers();
    const memory = createMemoryStore();
    const db = await openWebDatabase("db:u1", { store: memory });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const set = memory.set;
    memory.set = async () => {
      throw new Error("quota");
    };
    await db.execute("INSERT INTO courses (name) VALUES ('One')");
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(error).toHaveBeenCalledWith("Saving failed", expect.any(Error));
    memory.set = set;
    await db.execute("INSERT INTO courses (name) VALUES ('Two')");
    await db.flush();
    expect(versionOf(memory.data.get("db:u1"))).toBe(6);
    error.mockRestore();
  });
});

describe("checking a database file", () => {
  it.each([
    ["a current file", () => fileAt(6), { ok: true, version: 6 }],
    ["an older file", () => fileAt(3), { ok: true, version: 3 }],
    ["random bytes", () => new Uint8Array(4096).fill(7), { ok: false, reason: NOT_A_BACKUP }],
    ["an empty file", () => new Uint8Array(0), { ok: false, reason: NOT_A_BACKUP }],
    [
      "another program's database",
      () => {
        const db = openFromBytes(sqlite3, null);
        db.exec("CREATE TABLE notes (a)");
        const bytes = exportDatabase(sqlite3, db);
        db.close();
        return bytes;
      },
      { ok: false, reason: NOT_A_BACKUP },
    ],
    [
      "a file with a damaged page",
      () => {
        const bytes = fileAt(6);
        // Scribble over the b-tree headers of pages 2 to 8 (the first tables and indexes).
        for (let page = 1; page < 8; page++) bytes.fill(0xff, page * 4096, page * 4096 + 12);
        return bytes;
      },
      { ok: false, reason: FILE_DAMAGED },
    ],
  ])("%s", (_case, make, expected) => {
    const result = inspectDatabaseBytes(sqlite3, make());
    if (expected.ok || result.ok) expect(result).toEqual(expected);
    else expect([FILE_DAMAGED, NOT_A_BACKUP]).toContain(result.reason);
  });
});

describe("clearing a user's data", () => {
  it("removes exactly the user's keys", async () => {
    const keys = [
      "db:u1",
      "db:u1:pre-update",
      "sync:u1",
      "backup:u1:conflict:2026-01-01T00:00:00.000Z",
      "backup:u1:before-restore:2026-01-02T00:00:00.000Z",
      "file:u1:materials/a.pdf",
      "db:u10",
      "sync:u10",
      "file:u10:materials/b.pdf",
      "db:u2",
    ];
    for (const key of keys) await store.set(key, 1);
    await clearLocalUserData("u1", store);
    const left = [...(await store.keys("db:")), ...(await store.keys("sync:")), ...(await store.keys("backup:")), ...(await store.keys("file:"))];
    expect(left.sort()).toEqual(["db:u10", "db:u2", "file:u10:materials/b.pdf", "sync:u10"]);
  });
});

describe("persistent storage", () => {
  it.each([
    ["not granted yet", false, 1],
    ["already granted", true, 0],
  ])("asks when %s", async (_case, persisted, asks) => {
    const persist = vi.fn(async () => true);
    await requestPersistentStorage({ persisted: async () => persisted, persist });
    expect(persist).toHaveBeenCalledTimes(asks);
  });

  it("ignores a browser that refuses or offers nothing", async () => {
    await expect(requestPersistentStorage({ persisted: async () => false, persist: async () => Promise.reject(new Error("no")) })).resolves.toBeUndefined();
    await expect(requestPersistentStorage(undefined)).resolves.toBeUndefined();
    await expect(requestPersistentStorage({})).resolves.toBeUndefined();
  });
});

describe("the schema the migrations make", () => {
  // The tables and indexes of the desktop database at version 6; both editions run the same scripts.
  const SCHEMA_6 = [
    "index idx_activity_at", "index idx_assignments_category", "index idx_assignments_course",
    "index idx_assignments_due", "index idx_attempts_quiz", "index idx_categories_course",
    "index idx_decks_course", "index idx_events_course", "index idx_events_external",
    "index idx_events_start", "index idx_flashcard_reviews_card", "index idx_flashcard_reviews_day",
    "index idx_flashcards_deck", "index idx_flashcards_due", "index idx_focus_course",
    "index idx_focus_planned_session", "index idx_focus_status", "index idx_focus_study_session",
    "index idx_focus_tasks_focus", "index idx_goals_course", "index idx_guides_course",
    "index idx_materials_assignment", "index idx_materials_course", "index idx_notes_course",
    "index idx_questions_quiz", "index idx_quizzes_course", "index idx_rewards_focus",
    "index idx_sessions_assignment", "index idx_sessions_completed", "index idx_sessions_course",
    "index idx_sessions_date", "index idx_sessions_topic", "index idx_topics_assignment",
    "index idx_topics_course",
    "table activity", "table assignments", "table courses", "table events", "table flashcard_decks",
    "table flashcard_reviews", "table flashcards", "table focus_sessions", "table focus_tasks", "table goals",
    "table google_sync", "table grade_categories", "table materials", "table meta", "table notes",
    "table owned_items", "table quiz_attempts", "table quiz_questions", "table quizzes", "table rewards",
    "table settings", "table study_guides", "table study_sessions", "table study_topics",
  ];
  const schemaOf = async (db: WebDatabase) =>
    (await db.select("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")).map(
      (r) => `${String(r.type)} ${String(r.name)}`,
    );

  it("is the desktop's, on a new database and on one brought up from version 3", async () => {
    expect(await schemaOf(await open("db:new"))).toEqual(SCHEMA_6);
    await store.set("db:old", fileAt(3));
    expect(await schemaOf(await open("db:old"))).toEqual(SCHEMA_6);
    expect(await (await open("db:old")).select("SELECT value FROM meta WHERE key = 'app_id'")).toEqual([{ value: "quillbee" }]);
  });
});
