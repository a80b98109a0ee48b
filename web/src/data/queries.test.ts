import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { activityText } from "./activity";
import { ref, resetDatabaseForTests, setDatabase, type DbAdapter } from "./db";
import { createMemoryDatabase, type MemoryDatabase } from "./memoryDatabase";
import { one, restoreDeleted, select, softDelete, transact, transactAfterBackup } from "./queries";
import { trackSaves } from "./saves";
import { DESKTOP_ONLY } from "../platform";
import { activityRow, buildUpdate, UPDATE_WHITELISTS } from "./rows";
import { fakeAdapter } from "../test/fakeAdapter";
import { invalidate, onTablesChanged, versionOf, versionOfKeys } from "./versions";

afterEach(() => resetDatabaseForTests());

describe("table versions", () => {
  it("moves the named keys to the new counter and tells the listeners", () => {
    const seen: string[][] = [];
    const stop = onTablesChanged((keys) => seen.push(keys));
    const before = versionOf("courses");
    invalidate("courses", "assignments");
    const after = versionOf("courses");
    expect(after).toBeGreaterThan(before);
    expect(versionOf("assignments")).toBe(after);
    expect(versionOf("never-touched")).toBe(0);
    expect(versionOfKeys(["never-touched", "courses"])).toBe(after);
    stop();
    invalidate("courses");
    expect(seen).toEqual([["courses", "assignments"]]);
  });
});

describe("text values written through transact", () => {
  // Whatever screen a title comes from (quick add, the material viewer, an import), it reaches the
  // database without NUL characters; other values pass as they are.
  it.each([
    ["a title typed with a NUL", ["Lab\0 report"], ["Lab report"]],
    ["only NULs", ["\0\0"], [""]],
    ["numbers, null, booleans and references", [1, null, true, ref(0)], [1, null, true, ref(0)]],
    ["text without a NUL", ["Lab report"], ["Lab report"]],
  ])("%s", async (_name, params, written) => {
    const seen: unknown[] = [];
    setDatabase({ ...fakeAdapter(), transaction: async (statements) => (seen.push(statements[0]?.params), []) });
    await transact([{ sql: "UPDATE materials SET title = ?1", params }], "materials");
    expect(seen).toEqual([written]);
  });
});

describe("transactAfterBackup", () => {
  const backedUp = vi.fn(async () => [{ changes: 1, lastInsertId: 0 }]);
  const desktop: DbAdapter = {
    kind: "desktop",
    select: async () => [],
    execute: async () => ({ changes: 0, lastInsertId: 0 }),
    transaction: async () => [],
    transactionAfterBackup: backedUp,
  };
  const { transactionAfterBackup: _, ...withoutBackups } = desktop;

  // A wrapper that did not pass the backup on would have the deletion refused, never run without it.
  it.each([
    ["the desktop adapter", desktop, true],
    ["its writes counted", trackSaves(desktop), true],
    ["an adapter that makes no backups", withoutBackups, false],
  ])("through %s", async (_name, adapter, backs) => {
    backedUp.mockClear();
    setDatabase(adapter);
    const order: string[] = [];
    const stop = onTablesChanged((keys) => order.push(`changed ${keys.join(",")}`));
    const done = transactAfterBackup("pre-delete", [{ sql: "DELETE FROM notes" }], ["notes"], () => order.push("committed"));
    if (backs) {
      expect(await done).toEqual([{ changes: 1, lastInsertId: 0 }]);
      expect(backedUp).toHaveBeenCalledWith([{ sql: "DELETE FROM notes" }], "pre-delete");
      expect(order).toEqual(["committed", "changed notes,activity"]);
    } else {
      await expect(done).rejects.toBe(DESKTOP_ONLY);
      expect(order).toEqual([]);
    }
    stop();
  });
});

describe("transact", () => {
  it("runs nothing and invalidates nothing for only empty builders", async () => {
    const adapter = fakeAdapter();
    setDatabase(adapter);
    const listener = vi.fn();
    const stop = onTablesChanged(listener);
    const update = buildUpdate("assignments", 1, { bogus: 1 }, UPDATE_WHITELISTS.assignments);
    expect(await transact([update, null], "assignments")).toEqual([]);
    expect(adapter.calls).toEqual([]);
    expect(listener).not.toHaveBeenCalled();
    stop();
  });

  it("invalidates the keys and activity after success, nothing after failure", async () => {
    setDatabase(fakeAdapter(() => "database is locked"));
    const listener = vi.fn();
    const stop = onTablesChanged(listener);
    await expect(transact([{ sql: "UPDATE x SET y = 1" }], "x")).rejects.toBe("database is locked");
    expect(listener).not.toHaveBeenCalled();

    setDatabase(fakeAdapter(() => [{ changes: 1, lastInsertId: 0 }]));
    expect(await transact([null, { sql: "UPDATE x SET y = 1" }], "x")).toEqual([{ changes: 1, lastInsertId: 0 }]);
    expect(listener).toHaveBeenCalledWith(["x", "activity"]);
    stop();
  });
});

describe("over the real schema", () => {
  let db: MemoryDatabase;
  beforeEach(async () => {
    db = await createMemoryDatabase();
    setDatabase(db);
  });
  afterEach(() => db.close());

  it("creates with an activity row through a statement reference and reads camelCase rows", async () => {
    const results = await transact(
      [
        { sql: "INSERT INTO courses (code, name) VALUES (?1, ?2)", params: ["CHEM 101", "Chemistry"] },
        { sql: "INSERT INTO assignments (title, course_id, due_date) VALUES (?1, ?2, ?3)", params: ["Lab", ref(0), "2026-05-01"] },
        activityRow("created", "assignments", ref(1), activityText.createdAssignment("Lab"), 1),
      ],
      "courses",
      "assignments",
    );
    expect(results.map((r) => r.lastInsertId)).toEqual([1, 1, 1]);
    expect(await one("SELECT id, course_id, due_date FROM assignments")).toEqual({ id: 1, courseId: 1, dueDate: "2026-05-01" });
    expect(await select("SELECT kind, entity, entity_id, course_id, summary FROM activity")).toEqual([
      { kind: "created", entity: "assignments", entityId: 1, courseId: 1, summary: "Added “Lab”" },
    ]);
    expect(await one("SELECT id FROM assignments WHERE id = ?1", [99])).toBeNull();
  });

  it("rolls a failing transaction back whole", async () => {
    await expect(
      transact(
        [
          { sql: "INSERT INTO courses (name) VALUES (?1)", params: ["A"] },
          { sql: "INSERT INTO assignments (title, priority) VALUES (?1, ?2)", params: ["x", 9] },
        ],
        "courses",
      ),
    ).rejects.toMatch(/CHECK constraint failed/);
    expect(await select("SELECT id FROM courses")).toEqual([]);
  });

  it("deletes softly and restores, logging both", async () => {
    await db.execute("INSERT INTO notes (title) VALUES ('Ideas')");
    const changed = vi.fn();
    const stop = onTablesChanged(changed);
    await softDelete("notes", 1, activityText.deleted("notes", "Ideas"));
    const deleted = await one<{ deletedAt: string | null }>("SELECT deleted_at FROM notes WHERE id = 1");
    expect(deleted?.deletedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    await restoreDeleted("notes", 1, activityText.restored("Ideas"));
    expect(await one("SELECT deleted_at FROM notes WHERE id = 1")).toEqual({ deletedAt: null });
    expect(await select("SELECT kind, entity_id, course_id, summary FROM activity ORDER BY id")).toEqual([
      { kind: "deleted", entityId: 1, courseId: null, summary: "Moved note “Ideas” to Recently deleted" },
      { kind: "restored", entityId: 1, courseId: null, summary: "Restored “Ideas”" },
    ]);
    expect(changed.mock.calls).toEqual([[["notes", "activity"]], [["notes", "activity"]]]);
    stop();
  });

  it("updates through the builder, stamping updated_at", async () => {
    await db.execute("INSERT INTO assignments (title, due_date, updated_at) VALUES ('A', '2026-01-01', '2000-01-01T00:00:00Z')");
    await transact([buildUpdate("assignments", 1, { dueDate: null, title: "B" }, UPDATE_WHITELISTS.assignments)], "assignments");
    const row = await one<{ title: string; dueDate: null; updatedAt: string }>("SELECT title, due_date, updated_at FROM assignments");
    expect(row?.title).toBe("B");
    expect(row?.dueDate).toBeNull();
    expect(row?.updatedAt).not.toBe("2000-01-01T00:00:00Z");
    // plain edits write no activity
    expect(await select("SELECT id FROM activity")).toEqual([]);
  });
});

describe("activity texts", () => {
  it.each([
    [activityText.createdCourse({ code: "", name: "Biology" }), "Added Biology"],
    [activityText.createdCourse({ code: "BIO 1", name: "Biology" }), "Added BIO 1"],
    [activityText.createdEventSeries(12, "Lecture"), "Added 12 “Lecture” sessions to the calendar"],
    [activityText.createdNote(""), "Started a note “Untitled note”"],
    [activityText.createdQuiz(10, "Cells"), "Made a 10-question quiz: “Cells”"],
    [activityText.focus(25, "", 0), "Focused 25 min on a session"],
    [activityText.focus(50, "Essay", 12), "Focused 50 min on Essay and earned 12 bones"],
    [activityText.focus(10, "Essay", 1), "Focused 10 min on Essay and earned 1 bone"],
    [activityText.createdEventSeries(1, "Lecture"), "Added 1 “Lecture” session to the calendar"],
    [activityText.createdDeck(1, "Cells"), "Made 1 flashcard: “Cells”"],
    [activityText.deleted("courses", "CHEM 101"), "Moved CHEM 101 to Recently deleted"],
    [activityText.deleted("events", "Exam"), "Moved “Exam” to Recently deleted"],
    [activityText.deleted("study_sessions", "Review"), "Removed study session “Review”"],
    [activityText.quizScore(8, 10, "Cells"), "Scored 8/10 on “Cells”"],
    [activityText.shop("Beanie", 40), "Bought Beanie for 40 bones"],
  ])("%s", (text, expected) => {
    expect(text).toBe(expected);
  });
});
