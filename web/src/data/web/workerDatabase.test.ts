import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { portEnds } from "../../test/portEnds";
import { fedByHead, readAheadOf, workerNameFor } from "./databaseChannel";
import { NO_SUCH_DATABASE, serveDatabases, type EarlyRead } from "./databaseServer";
import { NOT_A_BACKUP } from "./inspectDatabaseBytes";
import { STATEMENT_NOT_ALLOWED } from "./statementGuard";
import { MIGRATIONS } from "../migrations";
import { exportDatabase, openFromBytes, sqliteEngine } from "./sqliteEngine";
import { runWebMigrations } from "./webMigrations";
import { createMemoryStore, createWebStore, type KeyValueStore } from "./webStore";
import { databaseClient, WORKER_STOPPED, type DatabaseWorker } from "./workerDatabase";

// The worker's server and the page's client joined by a real message channel: every request,
// answer, failure and change notice is structured-cloned as it is between a page and its worker.

const started = portEnds();

function connect(
  store: KeyValueStore = createWebStore(() => new IDBFactory()),
  early: EarlyRead | null = null,
): { client: DatabaseWorker; store: KeyValueStore } {
  const channel = new MessageChannel();
  serveDatabases(started(channel.port1), { store, early });
  return { client: databaseClient(started(channel.port2)), store };
}

const failureOf = (p: Promise<unknown>) => p.then(() => "no failure", (e: unknown) => e);

describe("a database in the worker", () => {
  it("answers reads, writes and transactions as the page's own database does", async () => {
    const { client } = connect();
    const db = await client.open("db:u1");
    const created = await db.execute("INSERT INTO courses (name) VALUES (?1)", ["Biology"]);
    expect(created.changes).toBe(1);
    const results = await db.transaction([
      { sql: "INSERT INTO courses (name) VALUES ('Chemistry')" },
      { sql: "INSERT INTO assignments (course_id, title) VALUES (?1, 'Lab 1')", params: [{ $ref: 0 }] },
    ]);
    expect(results).toHaveLength(2);
    const rows = await db.select(
      "SELECT c.name, a.title FROM assignments a JOIN courses c ON c.id = a.course_id WHERE a.id = ?1",
      [results[1]?.lastInsertId ?? 0],
    );
    expect(rows).toEqual([{ name: "Chemistry", title: "Lab 1" }]);
  });

  it("fails with the same texts: the guard's, the engine's, and a rolled-back transaction", async () => {
    const { client } = connect();
    const db = await client.open("db:u1");
    expect(await failureOf(db.execute("DROP TABLE courses"))).toBe(STATEMENT_NOT_ALLOWED);
    expect(await failureOf(db.select("SELECT nope FROM courses"))).toBe("no such column: nope");
    const failed = await failureOf(
      db.transaction([{ sql: "INSERT INTO courses (name) VALUES ('Kept out')" }, { sql: "INSERT INTO nowhere VALUES (1)" }]),
    );
    expect(typeof failed).toBe("string");
    expect(await db.select("SELECT name FROM courses")).toEqual([]);
  });

  it("tells the page of each write before the write's own answer arrives", async () => {
    const { client } = connect();
    const db = await client.open("db:u1");
    const heard: string[] = [];
    const stop = db.onChange(() => heard.push("change"));
    await db.execute("INSERT INTO courses (name) VALUES ('Art')").then(() => heard.push("answer"));
    stop();
    await db.execute("INSERT INTO courses (name) VALUES ('Music')");
    expect(heard).toEqual(["change", "answer"]);
  });

  it("saves into the browser store, so the next open finds the data", async () => {
    const { client, store } = connect();
    const db = await client.open("db:u1", { saveDelayMs: 10_000 });
    await db.execute("INSERT INTO courses (name) VALUES ('Saved')");
    await db.flush();
    const again = await connect(store).client.open("db:u1");
    expect(await again.select("SELECT name FROM courses")).toEqual([{ name: "Saved" }]);
  });

  it("hands the whole file to the page and takes one back; checks a foreign file", async () => {
    const { client } = connect();
    const db = await client.open("db:u1");
    await db.execute("INSERT INTO courses (name) VALUES ('In the file')");
    const bytes = await db.exportBytes();
    expect(new TextDecoder().decode(bytes.slice(0, 15))).toBe("SQLite format 3");
    const other = await client.open("db:u2");
    await other.replace(bytes);
    expect(await other.select("SELECT name FROM courses")).toEqual([{ name: "In the file" }]);
    // The caller still has its bytes after the replace.
    expect(bytes.length).toBeGreaterThan(0);
    expect(await client.inspect(bytes)).toMatchObject({ ok: true });
    expect(await client.inspect(new TextEncoder().encode("not a database"))).toEqual({ ok: false, reason: NOT_A_BACKUP });
  });

  it("tells the page how the copy of an older file went, when it opened before the copy", async () => {
    const sqlite3 = await sqliteEngine();
    const db = openFromBytes(sqlite3, null);
    runWebMigrations(db, MIGRATIONS.slice(0, 3));
    const old = exportDatabase(sqlite3, db);
    db.close();
    for (const fails of [false, true]) {
      const store = createMemoryStore({ "db:u1": old });
      const set = store.set;
      store.set = async (key, value) => {
        if (fails && key.endsWith(":pre-update")) throw new Error("The quota was exceeded.");
        await set(key, value);
      };
      const { client } = connect(store);
      const opened = await client.open("db:u1", { beforeCopy: true });
      if (fails) await expect(opened.copied).rejects.toThrow("The quota was exceeded.");
      else await opened.copied;
      expect(store.data.has("db:u1:pre-update")).toBe(!fails);
      expect(await opened.select("PRAGMA user_version")).toEqual([{ user_version: 6 }]);
    }
  });

  it("opens the file from the read begun before the page asked, and reads it once", async () => {
    const sqlite3 = await sqliteEngine();
    const file = openFromBytes(sqlite3, null);
    runWebMigrations(file);
    file.exec("INSERT INTO courses (name) VALUES ('Read ahead')");
    const store = createMemoryStore({ "db:u1": exportDatabase(sqlite3, file) });
    file.close();
    const reads: string[] = [];
    const get = store.get;
    store.get = async (key) => {
      reads.push(key);
      return get(key);
    };
    const { client } = connect(store, { key: "db:u1", value: store.get("db:u1") });
    expect(reads).toEqual(["db:u1"]);
    const db = await client.open("db:u1");
    expect(await db.select("SELECT name FROM courses")).toEqual([{ name: "Read ahead" }]);
    expect(reads).toEqual(["db:u1"]);
    // The early read serves the first opening only: a later one reads what is stored then.
    await db.execute("INSERT INTO courses (name) VALUES ('Saved since')");
    await db.close();
    const again = await client.open("db:u1");
    expect(await again.select("SELECT name FROM courses ORDER BY id")).toEqual([{ name: "Read ahead" }, { name: "Saved since" }]);
    expect(reads).toEqual(["db:u1", "db:u1"]);
  });

  it.each([
    ["db:local", false, "quillbee-database db:local"],
    ["db:local", true, "quillbee-database-fed db:local"],
    [null, false, "quillbee-database"],
    [null, true, "quillbee-database"],
  ])("names the worker for the file it opens first (%s, fed by the page's head: %s)", (key, fed, name) => {
    expect(workerNameFor(key, fed)).toBe(name);
    expect(readAheadOf(name)).toBe(key);
    expect(fedByHead(name)).toBe(fed && key !== null);
  });

  it("saves a pending change when it closes, and answers nothing after", async () => {
    const { client, store } = connect();
    const db = await client.open("db:u1", { saveDelayMs: 60_000 });
    await db.execute("INSERT INTO courses (name) VALUES ('Last edit')");
    await db.close();
    expect(await failureOf(db.select("SELECT 1"))).toBe(NO_SUCH_DATABASE);
    const again = await connect(store).client.open("db:u1");
    expect(await again.select("SELECT name FROM courses")).toEqual([{ name: "Last edit" }]);
  });

  it("fails every waiting and later call when the worker stops", async () => {
    const channel = new MessageChannel();
    let fail: () => void = () => {};
    // Nobody serves the other end: the open waits until the worker is reported gone.
    const client = databaseClient(started(channel.port2), (f) => (fail = f));
    const waiting = failureOf(client.open("db:u1"));
    fail();
    expect(await waiting).toEqual(new Error(WORKER_STOPPED));
    expect(await failureOf(client.inspect(new Uint8Array()))).toEqual(new Error(WORKER_STOPPED));
    channel.port1.close();
  });
});
