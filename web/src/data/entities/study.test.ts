import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { onTablesChanged, setDatabase } from "..";
import { createMemoryDatabase, type MemoryDatabase } from "../memoryDatabase";
import {
  deleteCourse,
  deleteStudyTopic,
  insertAssignment,
  insertCourse,
  insertEventSeries,
  listAssignmentStudy,
  insertPlannedSessions,
  insertStudyTopic,
  listStudySessions,
  listPlanningSessions,
  listStudyTopics,
  logStudySession,
  markSessionDone,
  removeStudySession,
  studyMinutesByDay,
  updateStudySession,
  updateStudyTopic,
} from ".";

let db: MemoryDatabase;

beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
});

afterEach(() => db.close());

function rows(sql: string): Record<string, unknown>[] {
  return db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];
}

const course = (code: string) => insertCourse({ code, name: code, term: "", instructor: "", credits: null, color: "#1F7A89" }, []);

describe("study topics", () => {
  it("lists topics of live courses by course and id, and a hard delete keeps the sessions", async () => {
    const a = await course("A");
    const b = await course("B");
    const t1 = await insertStudyTopic({ courseId: b, name: "  Kinetics " });
    const t2 = await insertStudyTopic({ courseId: a, name: "Enzymes", estimatedMinutes: 90 });
    expect((await listStudyTopics()).map((t) => [t.name, t.difficulty, t.confidence, t.estimatedMinutes])).toEqual([
      ["Enzymes", 3, 3, 90],
      ["Kinetics", 3, 3, 60],
    ]);
    expect((await listStudyTopics(b)).map((t) => t.id)).toEqual([t1]);
    await updateStudyTopic(t2, { confidence: 1, name: "Enzymes 2" });
    expect((await listStudyTopics(a))[0]).toMatchObject({ confidence: 1, name: "Enzymes 2" });

    await insertPlannedSessions([{ title: "Kinetics", courseId: b, topicId: t1, plannedDate: "2026-10-14" }]);
    const seen: string[][] = [];
    const stop = onTablesChanged((keys) => seen.push(keys));
    await deleteStudyTopic(t1);
    stop();
    expect(seen.flat()).toEqual(expect.arrayContaining(["study_topics", "study_sessions"]));
    expect(rows("SELECT topic_id FROM study_sessions")).toEqual([{ topic_id: null }]);

    await deleteCourse({ id: a, code: "A", name: "A" } as never);
    expect(await listStudyTopics()).toEqual([]);
    // no activity for topics
    expect(rows("SELECT kind FROM activity WHERE entity = 'study_topics'")).toEqual([]);
  });
});

describe("study sessions", () => {
  it("stores a plan in one transaction with one activity row and lists it by day and start", async () => {
    await insertPlannedSessions(
      [
        { title: " Late ", plannedDate: "2026-10-15", plannedStart: "19:00", plannedMinutes: 50, source: "planner" },
        { title: "Untimed", plannedDate: "2026-10-15" },
        { title: "Early", plannedDate: "2026-10-15", plannedStart: "18:00", plannedMinutes: 50, source: "planner" },
        { title: "Outside", plannedDate: "2026-10-20" },
      ],
      "Planned 4 study sessions",
    );
    expect((await listStudySessions("2026-10-14", "2026-10-16")).map((s) => s.title)).toEqual(["Early", "Late", "Untimed"]);
    expect(rows("SELECT kind, entity, entity_id, summary FROM activity")).toEqual([
      { kind: "planned", entity: "study_sessions", entity_id: null, summary: "Planned 4 study sessions" },
    ]);
    expect(rows("SELECT status, source, notes, topic_id FROM study_sessions WHERE title = 'Untimed'")).toEqual([
      { status: "planned", source: "manual", notes: "", topic_id: null },
    ]);
  });

  it("replaces only earlier suggestions that are still planned, in the same write", async () => {
    await insertPlannedSessions([
      { title: "Old", plannedDate: "2026-10-15", plannedMinutes: 50, source: "planner" },
      { title: "Mine", plannedDate: "2026-10-15", plannedMinutes: 50 },
    ]);
    const [old, mine] = (await listStudySessions("2026-10-15", "2026-10-15")).map((s) => s.id);
    await insertPlannedSessions([{ title: "New", plannedDate: "2026-10-16", source: "planner" }], "Planned 1 study sessions", [old!, mine!]);
    expect(rows("SELECT title FROM study_sessions ORDER BY id")).toEqual([{ title: "Mine" }, { title: "New" }]);
  });

  it("a failed plan leaves the earlier suggestions in place", async () => {
    await insertPlannedSessions([{ title: "Old", plannedDate: "2026-10-15", source: "planner" }]);
    const [old] = (await listStudySessions("2026-10-15", "2026-10-15")).map((s) => s.id);
    await expect(insertPlannedSessions([{ title: "Bad", plannedMinutes: -5 }], "Planned", [old!])).rejects.toThrow();
    expect(rows("SELECT title FROM study_sessions")).toEqual([{ title: "Old" }]);
  });

  it.each([
    ["ahead of its day", "2026-10-16", "2026-10-14"],
    ["on its day", "2026-10-14", "2026-10-14"],
    ["after its day", "2026-10-12", "2026-10-12"],
  ])("a block marked done %s counts on the day it was done", async (_when, planned, countsOn) => {
    await insertPlannedSessions([{ title: "Block", plannedDate: planned, plannedMinutes: 50 }]);
    const [block] = await listStudySessions(planned, planned);
    // Noon UTC lies on the 14th in every time zone from UTC−11 to UTC+11.
    await markSessionDone(block!, 45, "2026-10-14T12:00:00Z");
    expect(rows("SELECT planned_date, status FROM study_sessions")).toEqual([{ planned_date: countsOn, status: "done" }]);
    expect(await studyMinutesByDay("2026-10-01", "2026-10-31")).toEqual({ [countsOn]: 45 });
  });

  it("logs, marks done, moves and removes with the feed's rows", async () => {
    const c = await course("BIO");
    const id = await logStudySession({ title: " Reading ", courseId: c, plannedDate: "2026-10-14", actualMinutes: 40, completedAt: "2026-10-14T10:00:00Z" });
    await insertPlannedSessions([{ title: "Block", courseId: c, plannedDate: "2026-10-14", plannedMinutes: 50 }]);
    const block = (await listStudySessions("2026-10-14", "2026-10-14")).find((s) => s.title === "Block")!;
    await updateStudySession(block.id, { plannedDate: "2026-10-15", plannedStart: "18:15" });
    await markSessionDone(block, 45, "2026-10-15T19:00:00Z");
    await removeStudySession({ id, title: "Reading" });
    expect(rows("SELECT kind, entity_id, course_id, summary FROM activity WHERE entity = 'study_sessions' ORDER BY id")).toEqual([
      { kind: "studied", entity_id: id, course_id: c, summary: "Studied Reading for 40 min" },
      { kind: "studied", entity_id: block.id, course_id: c, summary: "Studied Block for 45 min" },
      { kind: "deleted", entity_id: id, course_id: null, summary: "Removed study session “Reading”" },
    ]);
    expect(rows(`SELECT planned_date, planned_start, status, actual_minutes, completed_at FROM study_sessions WHERE id = ${block.id}`)).toEqual([
      { planned_date: "2026-10-15", planned_start: "18:15", status: "done", actual_minutes: 45, completed_at: "2026-10-15T19:00:00Z" },
    ]);
    expect(await listStudySessions("2026-10-01", "2026-10-31")).toHaveLength(1);
  });

  it("dates an undated session by its completion and sums done minutes per day", async () => {
    await logStudySession({ title: "A", actualMinutes: 30, completedAt: "2026-10-14T12:00:00Z" });
    await logStudySession({ title: "B", plannedDate: "2026-10-14", actualMinutes: 20 });
    await logStudySession({ title: "C", plannedDate: "2026-10-14", actualMinutes: 0 });
    await insertPlannedSessions([{ title: "D", plannedDate: "2026-10-14", plannedMinutes: 50 }]);
    expect((await listStudySessions("2026-10-14", "2026-10-14")).map((s) => s.title)).toEqual(["A", "B", "C", "D"]);
    expect(await studyMinutesByDay("2026-10-13", "2026-10-15")).toEqual({ "2026-10-14": 50 });
  });
});

describe("study per assignment", () => {
  // One session each: its assignment ("A", "B" or none), status, minutes and day, and whether it
  // was removed or belongs to a course that was deleted. The range is 2026-10-14 to 2026-10-20.
  interface Row {
    of: "A" | "B" | null;
    status: "planned" | "done" | "skipped";
    planned?: number;
    actual?: number;
    date?: string | null;
    completedAt?: string;
    removed?: boolean;
    deletedCourse?: boolean;
  }
  const DAY = "2026-10-15";
  it.each<[string, Row[], Record<string, [number, number]>]>([
    [
      "done sessions count their actual minutes, planned ones their planned minutes, skipped ones nothing",
      [
        { of: "A", status: "done", planned: 50, actual: 40 },
        { of: "A", status: "done", planned: 30 },
        { of: "A", status: "planned", planned: 50 },
        { of: "A", status: "planned" },
        { of: "A", status: "skipped", planned: 30, actual: 20 },
      ],
      { A: [40, 50] },
    ],
    ["an assignment with only skipped sessions reads nothing either way", [{ of: "A", status: "skipped", planned: 30 }], { A: [0, 0] }],
    [
      "each assignment has its own figures; sessions of none are left out",
      [
        { of: "A", status: "planned", planned: 20 },
        { of: "B", status: "done", actual: 15 },
        { of: null, status: "done", actual: 60 },
      ],
      { A: [0, 20], B: [15, 0] },
    ],
    [
      "a session counts on its planned day, else on the day it was completed, within the range",
      [
        { of: "A", status: "planned", planned: 50, date: "2026-10-13" },
        { of: "A", status: "planned", planned: 25, date: "2026-10-20" },
        { of: "A", status: "planned", planned: 50, date: "2026-10-21" },
        { of: "A", status: "done", actual: 35, date: null, completedAt: "2026-10-14T12:00:00Z" },
        { of: "A", status: "done", actual: 45, date: null, completedAt: "2026-10-21T12:00:00Z" },
      ],
      { A: [35, 25] },
    ],
    [
      "removed sessions and those of a deleted course are left out",
      [
        { of: "A", status: "planned", planned: 50, removed: true },
        { of: "A", status: "done", actual: 30, deletedCourse: true },
        { of: "A", status: "planned", planned: 15 },
      ],
      { A: [0, 15] },
    ],
  ])("%s", async (_case, sessions, expected) => {
    const live = await course("LIVE");
    const gone = await course("GONE");
    const ids = {
      A: await insertAssignment({ title: "A", courseId: live, dueDate: "2026-10-30", kind: "exam" }),
      B: await insertAssignment({ title: "B", courseId: live, dueDate: "2026-10-30", kind: "project" }),
    };
    await insertPlannedSessions(
      sessions.map((r) => ({
        title: "S",
        courseId: r.deletedCourse ? gone : live,
        assignmentId: r.of === null ? null : ids[r.of],
        status: r.status,
        plannedDate: r.date === undefined ? DAY : r.date,
        plannedMinutes: r.planned ?? null,
        actualMinutes: r.actual ?? null,
        completedAt: r.completedAt ?? null,
      })),
    );
    for (const [i, r] of sessions.entries()) if (r.removed) await removeStudySession({ id: i + 1, title: "S" });
    await deleteCourse({ id: gone, code: "GONE", name: "GONE" } as never);
    const names = new Map(Object.entries(ids).map(([name, id]) => [id, name]));
    const got = Object.fromEntries(
      (await listAssignmentStudy("2026-10-14", "2026-10-20")).map((r) => [names.get(r.assignmentId), [r.studiedMinutes, r.plannedMinutes]]),
    );
    expect(got).toEqual(expected);
  });

  it("planning reads the same sessions as the full list, with the columns planning needs", async () => {
    const c = await course("BIO");
    await insertPlannedSessions([
      { title: "Late", courseId: c, plannedDate: "2026-10-15", plannedStart: "19:00", plannedMinutes: 50, source: "planner" },
      { title: "Untimed", plannedDate: "2026-10-15" },
      { title: "Early", courseId: c, plannedDate: "2026-10-15", plannedStart: "18:00", plannedMinutes: 50, status: "done", actualMinutes: 45 },
      { title: "Outside", plannedDate: "2026-10-20" },
    ]);
    const full = await listStudySessions("2026-10-14", "2026-10-16");
    expect(await listPlanningSessions("2026-10-14", "2026-10-16")).toEqual(
      full.map(({ id, topicId, assignmentId, status, plannedDate, plannedMinutes, actualMinutes, source }) => ({
        id,
        topicId,
        assignmentId,
        status,
        plannedDate,
        plannedMinutes,
        actualMinutes,
        source,
      })),
    );
  });
});

describe("event series", () => {
  it("adds every event and one activity row with the course", async () => {
    const c = await course("BIO");
    const events = ["2026-10-12", "2026-10-14"].map((d) => ({ title: " Lab ", courseId: c, kind: "class" as const, startAt: `${d}T09:30`, endAt: `${d}T10:20`, allDay: false }));
    expect(await insertEventSeries(events)).toBe(2);
    expect(rows("SELECT title, start_at FROM events ORDER BY id")).toEqual([
      { title: "Lab", start_at: "2026-10-12T09:30" },
      { title: "Lab", start_at: "2026-10-14T09:30" },
    ]);
    expect(rows("SELECT kind, entity, entity_id, course_id, summary FROM activity WHERE entity = 'events'")).toEqual([
      { kind: "created", entity: "events", entity_id: null, course_id: c, summary: "Added 2 “Lab” sessions to the calendar" },
    ]);
  });
});
