import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setDatabase } from "../../data";
import { listAssignments, listEvents, listStudySessions } from "../../data/entities";
import { createMemoryDatabase, type MemoryDatabase } from "../../data/memoryDatabase";
import { calendarAssignments, calendarEvents, calendarSessions, fullEvent, fullSession } from "./calendarRows";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
  await db.execute("INSERT INTO courses (id, code, name) VALUES (1, 'LIVE', 'Live'), (2, 'GONE', 'Gone')");
  await db.execute("UPDATE courses SET deleted_at = '2026-10-01T00:00:00Z' WHERE id = 2");
  await db.execute(
    `INSERT INTO events (id, course_id, title, start_at, end_at, all_day, deleted_at, notes) VALUES
       (1, 1, 'Lecture', '2026-10-14T09:00', '2026-10-14T10:00', 0, NULL, 'room change'),
       (2, NULL, 'Trip', '2026-10-10', '2026-10-15', 1, NULL, ''),
       (3, 2, 'Of a deleted course', '2026-10-14T09:00', NULL, 0, NULL, ''),
       (4, NULL, 'Deleted', '2026-10-14T11:00', NULL, 0, '2026-10-02T00:00:00Z', ''),
       (5, NULL, 'Before', '2026-10-01T11:00', NULL, 0, NULL, ''),
       (6, NULL, 'All day', '2026-10-20', NULL, 1, NULL, ''),
       (7, NULL, 'After', '2026-11-30T08:00', NULL, 0, NULL, '')`,
  );
  await db.execute(
    `INSERT INTO assignments (id, course_id, title, due_date, due_time, priority, status, deleted_at) VALUES
       (1, 1, 'Essay', '2026-10-14', '17:00', 1, 'todo', NULL),
       (2, NULL, 'Quiz', '2026-10-14', NULL, 3, 'done', NULL),
       (3, NULL, 'Lab', '2026-10-14', '09:00', 2, 'in_progress', NULL),
       (4, 2, 'Of a deleted course', '2026-10-14', NULL, 1, 'todo', NULL),
       (5, NULL, 'Undated', NULL, NULL, 1, 'todo', NULL),
       (6, NULL, 'Deleted', '2026-10-15', NULL, 1, 'todo', '2026-10-02T00:00:00Z'),
       (7, NULL, 'Last day', '2026-10-31', NULL, 1, 'todo', NULL)`,
  );
  await db.execute(
    `INSERT INTO study_sessions (id, course_id, title, planned_date, planned_start, planned_minutes, status, completed_at, deleted_at) VALUES
       (1, 1, 'Review', '2026-10-14', '18:00', 45, 'planned', NULL, NULL),
       (2, NULL, 'Untimed', '2026-10-14', NULL, NULL, 'planned', NULL, NULL),
       (3, NULL, 'Logged', NULL, NULL, NULL, 'done', '2026-10-16T10:00:00Z', NULL),
       (4, 2, 'Of a deleted course', '2026-10-14', NULL, 30, 'planned', NULL, NULL),
       (5, NULL, 'Deleted', '2026-10-14', NULL, 30, 'planned', NULL, '2026-10-02T00:00:00Z'),
       (6, NULL, 'Outside', '2026-12-01', NULL, 30, 'planned', NULL, NULL)`,
  );
});
afterEach(() => db.close());

const ids = (rows: readonly { id: number }[]) => rows.map((r) => r.id);

describe("the calendar's reads", () => {
  it.each([
    ["a month", "2026-09-28", "2026-11-08"],
    ["one day", "2026-10-14", "2026-10-14"],
    ["a week", "2026-10-12", "2026-10-18"],
    ["a range with nothing in it", "2027-01-01", "2027-01-07"],
  ])("give the rows of the full lists, in their order, over %s", async (_, from, to) => {
    expect(ids(await calendarEvents(from, to))).toEqual(ids(await listEvents(from, to)));
    expect(ids(await calendarAssignments(from, to))).toEqual(ids(await listAssignments({ from, to })));
    expect(ids(await calendarSessions(from, to))).toEqual(ids(await listStudySessions(from, to)));
  });

  it("carry what the items are made of, and the opened item's whole row comes from its own read", async () => {
    const [lecture] = await calendarEvents("2026-10-14", "2026-10-14").then((rows) => rows.filter((r) => r.id === 1));
    expect(lecture).toEqual({ id: 1, courseId: 1, title: "Lecture", kind: "event", startAt: "2026-10-14T09:00", endAt: "2026-10-14T10:00", allDay: 0 });
    expect((await fullEvent(1))?.notes).toBe("room change");
    expect(await fullEvent(4)).toBeNull();
    expect((await fullSession(1))?.plannedMinutes).toBe(45);
    expect(await fullSession(5)).toBeNull();
  });
});
