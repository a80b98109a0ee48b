// An edit refused because another program holds the database outlives the page: it is kept in the
// store that outlives it, and the next start writes it.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDatabaseForTests, setDatabase, type DbAdapter } from "./db";
import { updateNote } from "./entities/notes";
import {
  forgetKeptEdit,
  installKeptEditStore,
  keepWritesAhead,
  localKeptEditStore,
  resetKeptEditsForTests,
  saveKeeping,
  takeKeptEdit,
} from "./keptEdits";
import { createMemoryDatabase, type MemoryDatabase } from "./memoryDatabase";
import { trackSaves } from "./saves";
import { memoryStorage } from "../test/memoryStorage";

const LOCKED = "database is locked";

let db: MemoryDatabase;
let storage: Storage;
/** Whether another program holds the write lock; while it does, every write fails as SQLite's does. */
let locked = false;
/** Writes that never answer (the page ends while they are under way). */
let hanging = false;

/** The page's installed database as the desktop edition builds it: writes counted and told. */
function installDatabase(): DbAdapter {
  const refusing: DbAdapter = {
    kind: "desktop",
    select: (sql, params) => db.select(sql, params),
    execute: (sql, params) => (locked ? Promise.reject(LOCKED) : db.execute(sql, params)),
    transaction: (statements) =>
      hanging ? new Promise(() => {}) : locked ? Promise.reject(LOCKED) : db.transaction(statements),
  };
  const adapter = trackSaves(refusing);
  setDatabase(adapter);
  return adapter;
}

/** A new start of the program: the page's memory is gone, the store is not. */
function restart(): void {
  resetKeptEditsForTests();
  const adapter = installDatabase();
  installKeptEditStore(localKeptEditStore(storage), (statements) => adapter.transaction(statements));
}

const title = async () => (await db.select("SELECT title FROM notes WHERE id = 1"))[0]?.title;

beforeEach(async () => {
  vi.useFakeTimers();
  db = await createMemoryDatabase();
  await db.execute("INSERT INTO notes (title, body) VALUES ('Before', '')");
  storage = memoryStorage();
  locked = false;
  hanging = false;
  restart();
});

afterEach(() => {
  vi.useRealTimers();
  resetKeptEditsForTests();
  resetDatabaseForTests();
  db.close();
});

const saveTitle = (text: string) => saveKeeping("notes:1", { title: text }, () => updateNote(1, { title: text }));

describe("an edit the database refused", () => {
  it("is written at the next start when the program ended while the lock was held", async () => {
    locked = true;
    await expect(saveTitle("After")).rejects.toBe(LOCKED);
    restart();
    expect(await title()).toBe("Before");
    locked = false;
    await vi.advanceTimersByTimeAsync(0);
    expect(await title()).toBe("After");
    expect(storage.getItem("quillbee.kept-edits")).toBeNull();
  });

  it("comes back to the editor that opens the item, and is still kept while the lock lasts", async () => {
    locked = true;
    await expect(saveTitle("After")).rejects.toBe(LOCKED);
    restart();
    await vi.advanceTimersByTimeAsync(0);
    expect(takeKeptEdit("notes:1")).toEqual({ title: "After" });
    restart();
    locked = false;
    await vi.advanceTimersByTimeAsync(0);
    expect(await title()).toBe("After");
  });

  it("is replaced by the item's newer edit and forgotten once that is saved", async () => {
    locked = true;
    await expect(saveTitle("First")).rejects.toBe(LOCKED);
    locked = false;
    await saveTitle("Second");
    restart();
    await vi.advanceTimersByTimeAsync(0);
    expect(await title()).toBe("Second");
    expect(storage.getItem("quillbee.kept-edits")).toBeNull();
  });

  it("is forgotten when the item is changed back to what is stored", async () => {
    locked = true;
    await expect(saveTitle("After")).rejects.toBe(LOCKED);
    forgetKeptEdit("notes:1");
    locked = false;
    restart();
    await vi.advanceTimersByTimeAsync(0);
    expect(await title()).toBe("Before");
  });
});

describe("a page that is closing", () => {
  it("keeps a save that has not answered yet", async () => {
    keepWritesAhead();
    hanging = true;
    void saveTitle("After");
    hanging = false;
    restart();
    await vi.advanceTimersByTimeAsync(0);
    expect(await title()).toBe("After");
  });

  it("keeps nothing of a save that has succeeded", async () => {
    keepWritesAhead();
    await saveTitle("After");
    expect(storage.getItem("quillbee.kept-edits")).toBeNull();
  });
});
