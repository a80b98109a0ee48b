import { describe, expect, it, vi } from "vitest";
import { ref } from "./db";
import { createMemoryDatabase } from "./memoryDatabase";
import {
  activityRow,
  buildUpdate,
  camelKey,
  camelRow,
  liveCourseFilter,
  NOW_SQL,
  snakeKey,
  toSqlValue,
  UPDATE_WHITELISTS,
} from "./rows";

describe("camelKey", () => {
  it.each([
    ["course_id", "courseId"],
    ["due_date", "dueDate"],
    ["entity_id", "entityId"],
    ["a_1b", "a_1b"],
    ["a_B", "a_B"],
    ["points_earned_total", "pointsEarnedTotal"],
    ["trailing_", "trailing_"],
    ["id", "id"],
  ])("%s becomes %s", (key, camel) => {
    expect(camelKey(key)).toBe(camel);
  });

  it("turns every key of a row and keeps its values", () => {
    expect(camelRow({ course_id: 3, due_date: null, done: 0 })).toEqual({ courseId: 3, dueDate: null, done: 0 });
  });

  it("turns each column name once, however many rows carry it", () => {
    const replace = vi.spyOn(String.prototype, "replace");
    try {
      const rows = Array.from({ length: 100 }, (_, i) => camelRow({ seen_once_id: i, seen_once_at: null }));
      expect(rows[99]).toEqual({ seenOnceId: 99, seenOnceAt: null });
      expect(replace.mock.calls.length).toBeLessThanOrEqual(2);
    } finally {
      replace.mockRestore();
    }
  });

  it("snakes patch keys", () => {
    expect(snakeKey("estimatedMinutes")).toBe("estimated_minutes");
    expect(snakeKey("title")).toBe("title");
  });
});

describe("toSqlValue", () => {
  it.each([
    [null, null],
    [undefined, null],
    [true, 1],
    [false, 0],
    [2.5, 2.5],
    ["x", "x"],
    [{ a: 1 }, '{"a":1}'],
    [[1, "b"], '[1,"b"]'],
  ])("%j is %j", (value, param) => {
    expect(toSqlValue(value)).toBe(param);
  });
});

describe("buildUpdate", () => {
  const allowed = UPDATE_WHITELISTS.assignments;

  it("writes the allowed keys in the patch's order and stamps updated_at", () => {
    expect(buildUpdate("assignments", 7, { title: "Essay", priority: 2, bogus: 1, estimatedMinutes: 30 }, allowed)).toEqual({
      sql: `UPDATE assignments SET title = ?1, priority = ?2, estimated_minutes = ?3, updated_at = ${NOW_SQL} WHERE id = ?4`,
      params: ["Essay", 2, 30, 7],
    });
  });

  it("writes NULL for null and nothing for undefined", () => {
    expect(buildUpdate("assignments", 1, { dueDate: null }, allowed)).toEqual({
      sql: `UPDATE assignments SET due_date = ?1, updated_at = ${NOW_SQL} WHERE id = ?2`,
      params: [null, 1],
    });
    expect(buildUpdate("assignments", 1, { dueDate: undefined }, allowed)).toBeNull();
  });

  it("is null when every key is outside the whitelist", () => {
    expect(buildUpdate("assignments", 1, { id: 2, deletedAt: "now", "title; DROP": "x" }, allowed)).toBeNull();
  });

  it("converts booleans and structured values", () => {
    expect(buildUpdate("materials", 4, { tags: ["a", "b"] }, UPDATE_WHITELISTS.materials)?.params).toEqual(['["a","b"]', 4]);
    expect(buildUpdate("courses", 4, { archived: true }, UPDATE_WHITELISTS.courses)?.params).toEqual([1, 4]);
  });
});

describe("statement pieces", () => {
  it("builds an activity row, also with a statement reference", () => {
    expect(activityRow("created", "assignments", ref(0), "Added “Essay”", 3)).toEqual({
      sql: "INSERT INTO activity (kind, entity, entity_id, course_id, summary) VALUES (?1, ?2, ?3, ?4, ?5)",
      params: ["created", "assignments", { $ref: 0 }, 3, "Added “Essay”"],
    });
    expect(activityRow("planned", "study_sessions", null, "Planned")?.params).toEqual([
      "planned",
      "study_sessions",
      null,
      null,
      "Planned",
    ]);
  });

  it("keeps the rows without a course and those of live courses, and drops those of deleted ones", async () => {
    const db = await createMemoryDatabase();
    try {
      await db.execute("INSERT INTO courses (id, name) VALUES (1, 'Live'), (2, 'Gone')");
      await db.execute("UPDATE courses SET deleted_at = '2026-01-01T00:00:00Z' WHERE id = 2");
      await db.execute("INSERT INTO notes (title, course_id) VALUES ('none', NULL), ('live', 1), ('gone', 2)");
      expect(await db.select(`SELECT a.title FROM notes a WHERE ${liveCourseFilter("a")} ORDER BY a.title`)).toEqual([{ title: "live" }, { title: "none" }]);
    } finally {
      db.close();
    }
  });

  it("leaves a query its own index rather than leading it through the course's", async () => {
    const db = await createMemoryDatabase();
    try {
      // A deck's new cards in order: read in id order and stopped at the limit, not gathered
      // deck by deck through the decks' course index and sorted.
      const plan = await db.select(
        `EXPLAIN QUERY PLAN SELECT f.id FROM flashcards f JOIN flashcard_decks d ON d.id = f.deck_id
          WHERE f.phase = 'new' AND d.deleted_at IS NULL AND ${liveCourseFilter("d")} ORDER BY f.id LIMIT 20`,
      );
      const steps = plan.map((row) => String(row.detail));
      expect(steps.some((step) => step.includes("idx_decks_course"))).toBe(false);
      expect(steps.some((step) => step.includes("TEMP B-TREE"))).toBe(false);
    } finally {
      db.close();
    }
  });
});
