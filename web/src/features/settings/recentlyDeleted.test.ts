import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDatabaseForTests, setDatabase, type Statement } from "../../data/db";
import { transact } from "../../data/queries";
import { createMemoryDatabase, type MemoryDatabase } from "../../data/memoryDatabase";
import { onTablesChanged } from "../../data/versions";
import { listDeleted, purgeItems, restoreItem, type DeletedItem } from "./recentlyDeleted";

let db: MemoryDatabase;

beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
});

afterEach(() => {
  db.close();
  resetDatabaseForTests();
});

function rows(sql: string): Record<string, unknown>[] {
  return db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];
}

function count(table: string): number {
  return Number(db.raw.selectValue(`SELECT COUNT(*) FROM ${table}`));
}

/** One soft-deleted row in each of the ten tables, a minute apart (the course is the newest). */
function seedTen(): void {
  db.raw.exec(`
    INSERT INTO courses (id, code, name, deleted_at) VALUES (1, 'BIO 101', 'Cell Biology', '2026-03-02T10:09:00Z');
    INSERT INTO grade_categories (course_id, name, weight) VALUES (1, 'Labs', 40);
    INSERT INTO assignments (id, title, deleted_at) VALUES (1, 'Lab report', '2026-03-02T10:08:00Z');
    INSERT INTO events (id, title, start_at, deleted_at) VALUES (1, 'Field trip', '2026-03-05T09:00', '2026-03-02T10:07:00Z');
    INSERT INTO study_sessions (id, title, deleted_at) VALUES (1, 'Revise mitosis', '2026-03-02T10:06:00Z');
    INSERT INTO notes (id, title, deleted_at) VALUES (1, 'Week 3', '2026-03-02T10:05:00Z');
    INSERT INTO materials (id, title, file_path, deleted_at) VALUES (1, 'Slides', '/data/Materials/slides.pdf', '2026-03-02T10:04:00Z');
    INSERT INTO flashcard_decks (id, title, deleted_at) VALUES (1, 'Organelles', '2026-03-02T10:03:00Z');
    INSERT INTO flashcards (deck_id, front, back) VALUES (1, 'Nucleus', 'Holds the DNA');
    INSERT INTO quizzes (id, title, deleted_at) VALUES (1, 'Chapter 2', '2026-03-02T10:02:00Z');
    INSERT INTO study_guides (id, title, body, deleted_at) VALUES (1, 'Cells guide', '…', '2026-03-02T10:01:00Z');
    INSERT INTO goals (id, title, deleted_at) VALUES (1, 'Finish the lab book', '2026-03-02T10:00:00Z');
    INSERT INTO notes (id, title) VALUES (2, 'Still here');
    INSERT INTO courses (id, code, name, deleted_at) VALUES (2, '', 'Art History', NULL);
  `);
}

const TEN = [
  ["courses", "BIO 101 — Cell Biology"],
  ["assignments", "Lab report"],
  ["events", "Field trip"],
  ["study_sessions", "Revise mitosis"],
  ["notes", "Week 3"],
  ["materials", "Slides"],
  ["flashcard_decks", "Organelles"],
  ["quizzes", "Chapter 2"],
  ["study_guides", "Cells guide"],
  ["goals", "Finish the lab book"],
];

describe("listing", () => {
  it("lists the deleted rows of all ten tables, newest first, and nothing live", async () => {
    seedTen();
    const items = await listDeleted();
    expect(items.map((i) => [i.table, i.title])).toEqual(TEN);
    expect(items.find((i) => i.table === "materials")!.filePath).toBe("/data/Materials/slides.pdf");
    expect(items.filter((i) => i.filePath !== null)).toHaveLength(1);
  });

  it("titles a course without a code by its name", async () => {
    db.raw.exec("INSERT INTO courses (code, name, deleted_at) VALUES ('', 'Art History', '2026-03-02T10:00:00Z')");
    expect((await listDeleted()).map((i) => i.title)).toEqual(["Art History"]);
  });
});

describe("restoring", () => {
  it("brings the item back with a restored activity row", async () => {
    seedTen();
    const changed = vi.fn();
    const stop = onTablesChanged(changed);
    await restoreItem({ table: "notes", id: 1, title: "Week 3" });
    stop();
    expect(rows("SELECT deleted_at FROM notes WHERE id = 1")).toEqual([{ deleted_at: null }]);
    expect(rows("SELECT kind, entity, entity_id, summary FROM activity")).toEqual([
      { kind: "restored", entity: "notes", entity_id: 1, summary: "Restored “Week 3”" },
    ]);
    expect(changed).toHaveBeenCalledWith(["notes", "activity"]);
    expect((await listDeleted()).map((i) => i.table)).not.toContain("notes");
  });

  it("refuses a table outside the ten before any SQL runs", async () => {
    const spy = vi.spyOn(db, "transaction");
    expect(() => restoreItem({ table: "settings" as DeletedItem["table"], id: 1, title: "x" })).toThrow("can’t be deleted here");
    expect(spy).not.toHaveBeenCalled();
  });
});

describe("deleting permanently", () => {
  function deps() {
    const steps: string[] = [];
    return {
      steps,
      // The desktop's backup and deletion in one command, as the core runs them: the backup first.
      transactAfterBackup: vi.fn(async (statements: Statement[], keys: readonly string[], committed: () => void) => {
        steps.push(`backup with ${count("notes")} notes`);
        await transact(statements, ...keys);
        committed();
      }),
      committed: vi.fn(() => {
        steps.push(`committed with ${count("notes")} notes`);
      }),
      removeFile: vi.fn(async (path: string) => {
        steps.push(`remove ${path} with ${count("materials")} materials`);
      }),
    };
  }

  it("deletes every item in one go after the safety backup, then removes the stored files", async () => {
    seedTen();
    const d = deps();
    const transaction = vi.spyOn(db, "transaction");
    const changed = vi.fn();
    const stop = onTablesChanged(changed);
    const outcome = await purgeItems(await listDeleted(), d);
    stop();
    expect(outcome).toEqual({ ok: true, text: "Deleted 10 items" });
    expect(transaction).toHaveBeenCalledTimes(1);
    // The backup comes before anything is deleted, the file only after the rows are gone.
    expect(d.steps).toEqual(["backup with 2 notes", "committed with 1 notes", "remove /data/Materials/slides.pdf with 0 materials"]);
    expect(await listDeleted()).toEqual([]);
    for (const t of ["courses", "assignments", "events", "study_sessions", "materials", "flashcard_decks", "quizzes", "study_guides", "goals"]) {
      expect(count(t)).toBe(t === "courses" ? 1 : 0);
    }
    expect(rows("SELECT title FROM notes")).toEqual([{ title: "Still here" }]);
    // What hung off the deleted rows went with them.
    expect(count("grade_categories")).toBe(0);
    expect(count("flashcards")).toBe(0);
    expect(rows("SELECT kind, entity, entity_id, course_id, summary FROM activity ORDER BY id")).toEqual(
      TEN.map(([table, title]) => ({ kind: "purged", entity: table, entity_id: null, course_id: null, summary: `Permanently deleted “${title}”` })),
    );
    const keys = changed.mock.calls[0]![0] as string[];
    expect(keys).toEqual(expect.arrayContaining(["courses", "assignments", "events", "study_sessions", "notes", "materials", "grade_categories", "activity"]));
  });

  it("deletes many items with a few statements, whatever their number, and writes each one's activity row in list order", async () => {
    db.raw.exec(`
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
      INSERT INTO notes (id, title, deleted_at) SELECT i, 'Note ' || i, '2026-03-02T10:00:00Z' FROM n;
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
      INSERT INTO goals (id, title, deleted_at) SELECT i, 'Goal ' || i, '2026-03-02T10:00:00Z' FROM n;
    `);
    const items: DeletedItem[] = Array.from({ length: 60 }, (_, i) => [
      { table: "goals" as const, id: 60 - i, title: `Goal ${60 - i}`, deletedAt: "", filePath: null },
      { table: "notes" as const, id: i + 1, title: `Note ${i + 1}`, deletedAt: "", filePath: null },
    ]).flat();
    const transaction = vi.spyOn(db, "transaction");
    expect(await purgeItems(items, { removeFile: async () => null })).toEqual({ ok: true, text: "Deleted 120 items" });
    expect(transaction.mock.calls[0]![0].length).toBeLessThanOrEqual(3);
    expect(count("notes") + count("goals")).toBe(0);
    expect(rows("SELECT entity, summary FROM activity ORDER BY id")).toEqual(
      items.map((i) => ({ entity: i.table, summary: `Permanently deleted “${i.title}”` })),
    );
  });

  it("stamps every activity row of one deletion with the same time, the time it ran, as the column's default would", async () => {
    seedTen();
    const before = new Date(Date.now() - 2000).toISOString().slice(0, 19);
    await purgeItems(await listDeleted(), { removeFile: async () => null });
    const after = new Date(Date.now() + 2000).toISOString().slice(0, 19);
    const stamps = rows("SELECT DISTINCT at FROM activity WHERE kind = 'purged'").map((r) => r.at as string);
    expect(stamps).toHaveLength(1);
    expect(stamps[0]).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    expect(stamps[0]! >= before && stamps[0]!.slice(0, 19) <= after).toBe(true);
  });

  it("writes one activity row per listed item even when items of several tables are interleaved, and none for a live one", async () => {
    seedTen();
    const listed = await listDeleted();
    // A shuffled order that mixes the tables, with a live note among them.
    const items: DeletedItem[] = [listed[9]!, listed[0]!, { table: "notes", id: 2, title: "Still here", deletedAt: "", filePath: null }, ...listed.slice(1, 9).reverse()];
    await purgeItems(items, { removeFile: async () => null });
    expect(rows("SELECT entity, summary FROM activity ORDER BY id")).toEqual(
      items.filter((i) => i.title !== "Still here").map((i) => ({ entity: i.table, summary: `Permanently deleted “${i.title}”` })),
    );
    expect(rows("SELECT id, title FROM notes")).toEqual([{ id: 2, title: "Still here" }]);
  });

  it("tells apart items of different tables whose numbers look alike, large ones too", async () => {
    const big = 2 ** 45;
    db.raw.exec(`
      INSERT INTO notes (id, title, deleted_at) VALUES (${big}, 'Big note', '2026-03-02T10:00:00Z'), (${big + 1}, 'Big note 2', '2026-03-02T10:00:00Z');
      INSERT INTO goals (id, title, deleted_at) VALUES (${big}, 'Big goal', '2026-03-02T10:00:00Z'), (${big + 1}, 'Kept goal', NULL);
      INSERT INTO courses (id, name, deleted_at) VALUES (1, 'Course one', '2026-03-02T10:00:00Z');
      INSERT INTO assignments (id, title, deleted_at) VALUES (10, 'Assignment ten', '2026-03-02T10:00:00Z');
    `);
    const items = await listDeleted();
    expect(items).toHaveLength(5);
    expect(await purgeItems(items, { removeFile: async () => null })).toEqual({ ok: true, text: "Deleted 5 items" });
    expect(rows("SELECT id, title FROM goals")).toEqual([{ id: big + 1, title: "Kept goal" }]);
    expect(count("notes") + count("courses") + count("assignments")).toBe(0);
    expect(rows("SELECT summary FROM activity ORDER BY id").map((r) => r.summary)).toEqual(items.map((i) => `Permanently deleted “${i.title}”`));
  });

  it("with one failing item deletes nothing, removes no file and says so", async () => {
    seedTen();
    db.raw.exec("CREATE TRIGGER keep_week3 BEFORE DELETE ON notes WHEN old.id = 1 BEGIN SELECT RAISE(ABORT, 'the note is locked'); END");
    const d = deps();
    const before = rows("SELECT 'x' FROM activity").length;
    const outcome = await purgeItems(await listDeleted(), d);
    expect(outcome).toEqual({ ok: false, text: "Nothing was deleted: the note is locked" });
    expect((await listDeleted()).map((i) => [i.table, i.title])).toEqual(TEN);
    expect(count("grade_categories")).toBe(1);
    expect(rows("SELECT 'x' FROM activity")).toHaveLength(before);
    expect(d.removeFile).not.toHaveBeenCalled();
  });

  it("stops before deleting when the safety backup fails", async () => {
    seedTen();
    const d = deps();
    d.transactAfterBackup.mockRejectedValueOnce("Could not write backup: disk is full");
    const outcome = await purgeItems(await listDeleted(), d);
    expect(outcome).toEqual({ ok: false, text: "Nothing was deleted: Could not write backup: disk is full" });
    expect(await listDeleted()).toHaveLength(10);
    expect(d.committed).not.toHaveBeenCalled();
  });

  it("keeps going when a stored file cannot be removed", async () => {
    seedTen();
    const items = (await listDeleted()).filter((i) => i.table === "materials");
    const outcome = await purgeItems(items, { removeFile: async () => Promise.reject("No such file") });
    expect(outcome).toEqual({ ok: true, text: "Deleted “Slides”" });
    expect(count("materials")).toBe(0);
  });

  it("never deletes a live row", async () => {
    seedTen();
    await purgeItems([{ table: "notes", id: 2, title: "Still here", deletedAt: "", filePath: null }], { removeFile: async () => null });
    expect(count("notes")).toBe(2);
  });

  it("records no deletion for an item restored since the list was read", async () => {
    seedTen();
    const items = await listDeleted();
    db.raw.exec("UPDATE notes SET deleted_at = NULL WHERE id = 1");
    expect(await purgeItems(items, { removeFile: async () => null })).toEqual({ ok: true, text: "Deleted 10 items" });
    expect(rows("SELECT title FROM notes ORDER BY id")).toEqual([{ title: "Week 3" }, { title: "Still here" }]);
    expect(rows("SELECT entity, summary FROM activity ORDER BY id")).toEqual(
      TEN.filter(([table]) => table !== "notes").map(([table, title]) => ({ entity: table, summary: `Permanently deleted “${title}”` })),
    );
  });

  it("sends numbers, not titles: the command stays small however long the titles are", async () => {
    const long = "A very long title ".repeat(50);
    db.raw.exec(`
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
      INSERT INTO notes (id, title, deleted_at) SELECT i, CASE WHEN i = 7 THEN '' ELSE '${long}' || i END, '2026-03-02T10:00:00Z' FROM n;
    `);
    const items = await listDeleted();
    const transaction = vi.spyOn(db, "transaction");
    await purgeItems(items, { removeFile: async () => null });
    const sent = JSON.stringify(transaction.mock.calls[0]![0]);
    expect(sent).not.toContain("A very long title");
    expect(sent.length).toBeLessThan(8_000);
    // The texts are still the ones the list showed, an empty title included.
    expect(rows("SELECT summary FROM activity ORDER BY id").map((r) => r.summary)).toEqual(
      items.map((i) => `Permanently deleted “${i.title}”`),
    );
    expect(items.some((i) => i.title === "Untitled")).toBe(true);
  });

  it("refuses a table outside the ten before the backup or any SQL", async () => {
    seedTen();
    const d = deps();
    const transaction = vi.spyOn(db, "transaction");
    const outcome = await purgeItems(
      [
        { table: "notes", id: 1, title: "Week 3", deletedAt: "", filePath: null },
        { table: "settings; DROP TABLE courses" as DeletedItem["table"], id: 1, title: "x", deletedAt: "", filePath: null },
      ],
      d,
    );
    expect(outcome).toEqual({ ok: false, text: "Nothing was deleted: Items of the kind “settings; DROP TABLE courses” can’t be deleted here." });
    expect(d.transactAfterBackup).not.toHaveBeenCalled();
    expect(transaction).not.toHaveBeenCalled();
    expect(count("notes")).toBe(2);
  });
});
