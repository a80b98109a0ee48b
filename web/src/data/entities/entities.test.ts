import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { onTablesChanged, restoreDeleted, setDatabase } from "..";
import { createMemoryDatabase, type MemoryDatabase } from "../memoryDatabase";
import {
  deleteAssignment,
  deleteCourse,
  deleteEvent,
  getAssignment,
  getCourse,
  insertAssignment,
  insertCourse,
  insertEvent,
  listAllCategories,
  listAssignments,
  listCategories,
  listCourses,
  listEvents,
  recordMark,
  saveAssignmentEdit,
  saveCategories,
  saveCourse,
  type AssignmentEdit,
  setAssignmentStatus,
  setCourseArchived,
  updateAssignment,
  updateCourse,
  updateEvent,
  utcNow,
} from ".";

let db: MemoryDatabase;

beforeEach(async () => {
  db = await createMemoryDatabase();
  setDatabase(db);
});

afterEach(() => db.close());

function rows(sql: string, params: (string | number | null)[] = []): Record<string, unknown>[] {
  return db.raw.exec({ sql, bind: params.length ? params : undefined, rowMode: "object", returnValue: "resultRows" }) as Record<
    string,
    unknown
  >[];
}

function activity() {
  return rows("SELECT kind, entity, entity_id, course_id, summary FROM activity ORDER BY id");
}

const FORM = { code: " BIOL 186 ", name: " Cell Biology ", term: " Fall 2026 ", instructor: " Dr. Vance ", credits: 1.5, color: "#1F7A89" };

function course(code: string, name = code, extra: Partial<typeof FORM> = {}) {
  return insertCourse({ ...FORM, code, name, ...extra }, []);
}

describe("courses", () => {
  it("creates a course with its categories and one activity row", async () => {
    const seen: string[][] = [];
    const stop = onTablesChanged((keys) => seen.push(keys));
    const id = await insertCourse(FORM, [
      { name: " Labs ", weight: 20, dropLowest: 1 },
      { name: "Final", weight: 80, dropLowest: 0 },
    ]);
    stop();
    expect(await getCourse(id)).toMatchObject({
      code: "BIOL 186",
      name: "Cell Biology",
      term: "Fall 2026",
      instructor: "Dr. Vance",
      credits: 1.5,
      syllabus: "",
      targetGrade: null,
      sortOrder: 1,
    });
    expect((await listCategories(id)).map((c) => [c.name, c.weight, c.dropLowest, c.sortOrder])).toEqual([
      ["Labs", 20, 1, 0],
      ["Final", 80, 0, 1],
    ]);
    expect(activity()).toEqual([{ kind: "created", entity: "courses", entity_id: id, course_id: null, summary: "Added BIOL 186" }]);
    expect(seen).toEqual([["courses", "grade_categories", "activity"]]);
  });

  it("numbers sort order past deleted courses and labels a code-less course by name", async () => {
    const a = await course("A");
    await deleteCourse({ id: a, code: "A", name: "A" });
    const b = await course("", "Philosophy");
    expect((await getCourse(b))!.sortOrder).toBe(2);
    expect(activity().at(-1)!.summary).toBe("Added Philosophy");
    expect(await getCourse(a)).toBeNull();
  });

  it("lists live courses, archived last only when asked, then by sort order, code and name", async () => {
    const ids = {
      math: await course("math 200"),
      bio: await course("BIOL 100"),
      old: await course("CHEM 1"),
      gone: await course("ZZZ"),
    };
    await updateCourse(ids.bio, { sortOrder: 1 });
    await updateCourse(ids.math, { sortOrder: 1 });
    await setCourseArchived({ id: ids.old, code: "CHEM 1", name: "CHEM 1" }, true);
    await deleteCourse({ id: ids.gone, code: "ZZZ", name: "ZZZ" });
    expect((await listCourses()).map((c) => c.code)).toEqual(["BIOL 100", "math 200"]);
    expect((await listCourses({ includeArchived: true })).map((c) => c.code)).toEqual(["BIOL 100", "math 200", "CHEM 1"]);
  });

  it("archives and unarchives with activity rows naming the course", async () => {
    const id = await course("PHYS 1");
    const ref = { id, code: "PHYS 1", name: "Physics" };
    await setCourseArchived(ref, true);
    expect((await getCourse(id))!.archived).toBe(1);
    await setCourseArchived(ref, false);
    expect((await getCourse(id))!.archived).toBe(0);
    expect(activity().slice(1)).toEqual([
      { kind: "archived", entity: "courses", entity_id: id, course_id: id, summary: "Archived PHYS 1" },
      { kind: "unarchived", entity: "courses", entity_id: id, course_id: id, summary: "Restored PHYS 1" },
    ]);
  });

  it("updates only whitelisted fields and skips undefined ones", async () => {
    const id = await course("X 1", "Old name");
    await updateCourse(id, { name: "New name", term: undefined, gradeRounding: 2, ...({ deletedAt: "2026-01-01" } as object) });
    expect(await getCourse(id)).toMatchObject({ name: "New name", term: "Fall 2026", gradeRounding: 2, deletedAt: null });
  });

  it("deletes softly, hides the course's rows and restores them", async () => {
    const id = await course("HIST 2");
    const a = await insertAssignment({ title: "Essay", courseId: id });
    await insertEvent({ title: "Lecture", courseId: id, kind: "class", startAt: "2026-10-14T09:30", endAt: "2026-10-14T10:20", allDay: false });
    await deleteCourse({ id, code: "HIST 2", name: "History" });
    expect(await listAssignments()).toEqual([]);
    expect(await listEvents("2026-10-01", "2026-10-31")).toEqual([]);
    expect(activity().at(-1)).toEqual({ kind: "deleted", entity: "courses", entity_id: id, course_id: null, summary: "Moved HIST 2 to Recently deleted" });
    await restoreDeleted("courses", id, "Restored HIST 2");
    expect((await listAssignments()).map((x) => x.id)).toEqual([a]);
    expect(await listEvents("2026-10-01", "2026-10-31")).toHaveLength(1);
  });
});

describe("grading categories", () => {
  it("deletes missing ones, updates listed ones in order and adds new ones, keeping marks", async () => {
    const id = await insertCourse(FORM, [
      { name: "Labs", weight: 20, dropLowest: 0 },
      { name: "Midterm", weight: 30, dropLowest: 0 },
      { name: "Final", weight: 50, dropLowest: 0 },
    ]);
    const [labs, midterm, final] = await listCategories(id);
    const a = await insertAssignment({ title: "Midterm", courseId: id, categoryId: midterm!.id });
    await recordMark({ id: a, title: "Midterm", courseId: id }, 40, 50);
    const other = await course("OTHER");
    await saveCategories(id, [
      { id: final!.id, name: " Final exam ", weight: 60, dropLowest: 0 },
      { id: labs!.id, name: "Labs", weight: 25, dropLowest: 2 },
      { name: "Quizzes", weight: 15, dropLowest: 1 },
    ]);
    expect((await listCategories(id)).map((c) => [c.id === final!.id || c.id === labs!.id ? c.id : "new", c.name, c.weight, c.dropLowest, c.sortOrder])).toEqual([
      [final!.id, "Final exam", 60, 0, 0],
      [labs!.id, "Labs", 25, 2, 1],
      ["new", "Quizzes", 15, 1, 2],
    ]);
    expect(await getAssignment(a)).toMatchObject({ categoryId: null, pointsEarned: 40, pointsPossible: 50 });
    // a category id of another course is never rewritten from here
    await saveCategories(other, [{ id: labs!.id, name: "Hijacked", weight: 1, dropLowest: 0 }]);
    expect((await listCategories(id)).find((c) => c.id === labs!.id)!.name).toBe("Labs");
    expect((await listAllCategories()).map((c) => c.courseId)).toEqual([id, id, id]);
  });
});

describe("assignments", () => {
  it("inserts with defaults, trims the title and records the creation", async () => {
    const cid = await course("BIOL 186");
    const id = await insertAssignment({ title: "  Lab report ", courseId: cid, dueDate: "", dueTime: "" });
    expect(await getAssignment(id)).toMatchObject({
      title: "Lab report",
      courseId: cid,
      categoryId: null,
      kind: "assignment",
      dueDate: null,
      dueTime: null,
      priority: 1,
      estimatedMinutes: null,
      notes: "",
      pointsPossible: null,
      reminderMinutes: null,
      status: "todo",
    });
    expect(activity().at(-1)).toEqual({ kind: "created", entity: "assignments", entity_id: id, course_id: cid, summary: "Added “Lab report”" });
  });

  it("orders undated last, then by date, timed before untimed, time, priority and id", async () => {
    const add = (title: string, dueDate: string | null, dueTime: string | null, priority = 1) =>
      insertAssignment({ title, courseId: null, dueDate, dueTime, priority });
    await add("undated", null, null);
    await add("d2 untimed", "2026-10-16", null, 3);
    await add("d2 14:00", "2026-10-16", "14:00");
    await add("d2 09:00 low", "2026-10-16", "09:00", 0);
    await add("d2 09:00 urgent", "2026-10-16", "09:00", 3);
    await add("d1", "2026-10-15", null);
    await add("d2 untimed too", "2026-10-16", null, 3);
    expect((await listAssignments()).map((a) => a.title)).toEqual([
      "d1",
      "d2 09:00 urgent",
      "d2 09:00 low",
      "d2 14:00",
      "d2 untimed",
      "d2 untimed too",
      "undated",
    ]);
  });

  it("filters by course, status, range, kinds and search text", async () => {
    const c1 = await course("C1");
    const c2 = await course("C2");
    const a = await insertAssignment({ title: "Quiz one", courseId: c1, kind: "quiz", dueDate: "2026-10-10" });
    const b = await insertAssignment({ title: "Lab two", courseId: c1, kind: "lab", dueDate: "2026-10-20", notes: "bring goggles" });
    const c = await insertAssignment({ title: "Essay 100%", courseId: c2, dueDate: "2026-10-30" });
    const d = await insertAssignment({ title: "Essay 1000", courseId: null });
    await setAssignmentStatus({ id: b, title: "Lab two", courseId: c1 }, "in_progress");
    await setAssignmentStatus({ id: c, title: "Essay 100%", courseId: c2 }, "done");
    const ids = async (filter: Parameters<typeof listAssignments>[0]) => (await listAssignments(filter)).map((x) => x.id);
    expect(await ids({ courseId: c1 })).toEqual([a, b]);
    expect(await ids({ status: "open" })).toEqual([a, b, d]);
    expect(await ids({ status: "in_progress" })).toEqual([b]);
    expect(await ids({ status: "done" })).toEqual([c]);
    expect(await ids({ from: "2026-10-11", to: "2026-10-30" })).toEqual([b, c]);
    expect(await ids({ kinds: ["quiz", "lab"] })).toEqual([a, b]);
    expect(await ids({ kinds: [] })).toEqual([a, b, c, d]);
    expect(await ids({ search: "  GOGGLES " })).toEqual([b]);
    expect(await ids({ search: "100%" })).toEqual([c]);
    expect(await ids({ search: "_" })).toEqual([]);
    expect(await ids({ search: "'; DROP TABLE assignments; --" })).toEqual([]);
    expect(await ids({ search: "   " })).toEqual([a, b, c, d]);
  });

  it("clears the sent reminder when the due moment or lead time changes", async () => {
    const id = await insertAssignment({ title: "Essay", courseId: null, dueDate: "2026-10-20", reminderMinutes: 60 });
    const sent = () => db.raw.exec(`UPDATE assignments SET reminded_at = '2026-10-19T10:00:00Z' WHERE id = ${id}`);
    for (const patch of [{ dueDate: "2026-10-21" }, { dueTime: "09:00" }, { reminderMinutes: 1440 }, { dueTime: null }]) {
      sent();
      await updateAssignment(id, patch);
      expect((await getAssignment(id))!.remindedAt).toBeNull();
    }
    sent();
    await updateAssignment(id, { title: "Essay draft", dueDate: undefined });
    expect(await getAssignment(id)).toMatchObject({ title: "Essay draft", remindedAt: "2026-10-19T10:00:00Z" });
    expect(activity()).toHaveLength(1);
  });

  it("completes and reopens, logging only the completion", async () => {
    const cid = await course("MATH 100");
    const id = await insertAssignment({ title: "Set 4", courseId: cid });
    const ref = { id, title: "Set 4", courseId: cid };
    await setAssignmentStatus(ref, "done");
    const done = (await getAssignment(id))!;
    expect(done.status).toBe("done");
    expect(done.completedAt).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/);
    await setAssignmentStatus(ref, "in_progress");
    expect(await getAssignment(id)).toMatchObject({ status: "in_progress", completedAt: null });
    expect(activity().map((r) => [r.kind, r.summary, r.course_id])).toEqual([
      ["created", "Added MATH 100", null],
      ["created", "Added “Set 4”", cid],
      ["completed", "Finished “Set 4”", cid],
    ]);
  });

  it("records a mark: a first mark finishes the work, a later one keeps its completion time", async () => {
    const id = await insertAssignment({ title: "Quiz 2", courseId: null });
    await recordMark({ id, title: "Quiz 2", courseId: null }, 8, 10);
    const first = (await getAssignment(id))!;
    expect(first).toMatchObject({ pointsEarned: 8, pointsPossible: 10, status: "done" });
    db.raw.exec(`UPDATE assignments SET completed_at = '2026-01-01T00:00:00Z' WHERE id = ${id}`);
    await recordMark(first, 9, 10);
    expect(await getAssignment(id)).toMatchObject({ pointsEarned: 9, completedAt: "2026-01-01T00:00:00Z" });
    // The stored row decides, not the caller's copy of it: a stale "todo" moves nothing.
    await recordMark({ ...first, status: "todo", completedAt: null } as typeof first, 8.5, 10);
    expect(await getAssignment(id)).toMatchObject({ pointsEarned: 8.5, status: "done", completedAt: "2026-01-01T00:00:00Z" });
    db.raw.exec(`UPDATE assignments SET status = 'todo', completed_at = '2025-12-31T00:00:00Z' WHERE id = ${id}`);
    await recordMark({ id, title: "Quiz 2", courseId: null }, 7, 10);
    expect(await getAssignment(id)).toMatchObject({ pointsEarned: 7, status: "done", completedAt: "2025-12-31T00:00:00Z" });
    await recordMark({ id, title: "Quiz 2", courseId: null }, null, 12);
    expect(await getAssignment(id)).toMatchObject({ pointsEarned: null, pointsPossible: 12, status: "done" });
    expect(activity().map((r) => r.kind)).toEqual(["created", "graded", "graded", "graded", "graded"]);
  });

  it("leaves the database unchanged when a write breaks a constraint", async () => {
    const id = await insertAssignment({ title: "Essay", courseId: null });
    await expect(recordMark({ id, title: "Essay", courseId: null }, -1, 10)).rejects.toBeTruthy();
    expect(await getAssignment(id)).toMatchObject({ pointsEarned: null, status: "todo" });
    expect(activity()).toHaveLength(1);
  });

  it("deletes softly and restores", async () => {
    const id = await insertAssignment({ title: "Essay", courseId: null });
    await deleteAssignment({ id, title: "Essay" });
    expect(await listAssignments()).toEqual([]);
    expect((await getAssignment(id))!.deletedAt).not.toBeNull();
    await restoreDeleted("assignments", id, "Restored “Essay”");
    expect(await listAssignments()).toHaveLength(1);
    expect(activity().slice(1).map((r) => [r.kind, r.summary])).toEqual([
      ["deleted", "Moved “Essay” to Recently deleted"],
      ["restored", "Restored “Essay”"],
    ]);
  });
});

describe("events", () => {
  it("lists the events whose days meet the range, all-day first", async () => {
    const add = (title: string, startAt: string, endAt: string | null, allDay = false) =>
      insertEvent({ title, courseId: null, kind: "event", startAt, endAt, allDay });
    await add("before", "2026-10-09T09:00", "2026-10-09T10:00");
    await add("spans in", "2026-10-08", "2026-10-10", true);
    await add("morning", "2026-10-10T08:00", null);
    await add("all day", "2026-10-11", null, true);
    await add("after", "2026-10-12T09:00", null);
    expect((await listEvents("2026-10-10", "2026-10-11")).map((e) => e.title)).toEqual(["spans in", "all day", "morning"]);
  });

  it("inserts, updates and deletes with their activity rows", async () => {
    const cid = await course("BIOL 186");
    const id = await insertEvent({ title: " Lecture ", courseId: cid, kind: "class", startAt: "2026-10-14T09:30", endAt: "2026-10-14T10:20", allDay: false });
    await updateEvent(id, { allDay: true, startAt: "2026-10-14", endAt: null });
    const [row] = await listEvents("2026-10-14", "2026-10-14");
    expect(row).toMatchObject({ title: "Lecture", allDay: 1, startAt: "2026-10-14", endAt: null, location: "", notes: "" });
    await deleteEvent({ id, title: "Lecture" });
    expect(await listEvents("2026-10-14", "2026-10-14")).toEqual([]);
    expect(activity().slice(1).map((r) => [r.kind, r.entity, r.course_id, r.summary])).toEqual([
      ["created", "events", cid, "Added “Lecture” to the calendar"],
      ["deleted", "events", null, "Moved “Lecture” to Recently deleted"],
    ]);
  });
});

/** Makes every activity insert fail, as a full disk or a broken log would: the last statement of each write. */
function breakActivityLog() {
  db.raw.exec("CREATE TEMP TRIGGER broken_log BEFORE INSERT ON activity BEGIN SELECT RAISE(ABORT, 'activity log is full'); END");
  return () => db.raw.exec("DROP TRIGGER broken_log");
}

describe("each save is one transaction", () => {
  // Another statement riding in the same write, as the editor's draft removal does.
  const removeDraft = { sql: "DELETE FROM settings WHERE key = ?1", params: ["draft.new-assignment"] };

  it("adds an assignment with its mark in one write; a failing later statement leaves nothing", async () => {
    const repair = breakActivityLog();
    await db.execute("INSERT INTO settings (key, value) VALUES ('draft.new-assignment', '{\"title\":\"Quiz 1\"}')");
    const add = () =>
      insertAssignment(
        { title: "Quiz 1", courseId: null, pointsPossible: 10, pointsEarned: 8, excluded: true },
        { now: "2026-10-14T07:00:00Z", alongside: [removeDraft] },
      );
    await expect(add()).rejects.toMatch(/activity log is full/);
    expect(rows("SELECT * FROM assignments")).toEqual([]);
    expect(rows("SELECT key FROM settings WHERE key LIKE 'draft.%'")).toEqual([{ key: "draft.new-assignment" }]);
    repair();
    await add();
    expect(rows("SELECT title, points_earned, points_possible, excluded, extra_credit, status, completed_at FROM assignments")).toEqual([
      { title: "Quiz 1", points_earned: 8, points_possible: 10, excluded: 1, extra_credit: 0, status: "done", completed_at: "2026-10-14T07:00:00Z" },
    ]);
    expect(rows("SELECT key FROM settings WHERE key LIKE 'draft.%'")).toEqual([]);
  });

  it("creates a course with its categories in one write: a refused category leaves no course", async () => {
    await expect(
      insertCourse(FORM, [
        { name: "Labs", weight: 20, dropLowest: 0 },
        { name: "Final", weight: -80, dropLowest: 0 },
      ]),
    ).rejects.toMatch(/CHECK constraint failed/);
    expect(rows("SELECT * FROM courses")).toEqual([]);
    expect(rows("SELECT * FROM grade_categories")).toEqual([]);
    expect(activity()).toEqual([]);
  });

  it("saves a course and its categories in one write: a refused category leaves the course as it was", async () => {
    const id = await insertCourse(FORM, [{ name: "Labs", weight: 20, dropLowest: 0 }]);
    const [labs] = await listCategories(id);
    await expect(
      saveCourse(id, { name: "Renamed" }, [
        { id: labs!.id, name: "Labs", weight: 30, dropLowest: 0 },
        { name: "Final", weight: -1, dropLowest: 0 },
      ]),
    ).rejects.toMatch(/CHECK constraint failed/);
    expect((await getCourse(id))!.name).toBe("Cell Biology");
    expect((await listCategories(id)).map((c) => [c.name, c.weight])).toEqual([["Labs", 20]]);
    await saveCourse(id, { name: "Renamed" }, [{ name: "Final", weight: 100, dropLowest: 1 }]);
    expect((await getCourse(id))!.name).toBe("Renamed");
    expect((await listCategories(id)).map((c) => [c.name, c.weight, c.dropLowest])).toEqual([["Final", 100, 1]]);
  });
});

describe("the assignment editor's save", () => {
  const EDIT: AssignmentEdit = {
    title: "Essay",
    courseId: null,
    categoryId: null,
    kind: "assignment",
    dueDate: "2026-10-20",
    dueTime: null,
    priority: 1,
    estimatedMinutes: null,
    notes: "",
    pointsEarned: null,
    pointsPossible: null,
    extraCredit: 0,
    excluded: 0,
    reminderMinutes: 60,
  };
  const SENT = "2026-10-19T10:00:00Z";

  it.each([
    ["the notes", { notes: "outline first" }, SENT],
    ["the title", { title: " Essay, final " }, SENT],
    ["the due date", { dueDate: "2026-10-21" }, null],
    ["the due time", { dueTime: "09:00" }, null],
    ["the lead time", { reminderMinutes: 1440 }, null],
    ["the due date, removed", { dueDate: null }, null],
  ] as const)("changing %s leaves the sent reminder at %s", async (_what, change, remindedAt) => {
    const id = await insertAssignment({ title: "Essay", courseId: null, dueDate: "2026-10-20", reminderMinutes: 60 });
    db.raw.exec(`UPDATE assignments SET reminded_at = '${SENT}' WHERE id = ${id}`);
    await saveAssignmentEdit(id, { ...EDIT, ...change });
    expect((await getAssignment(id))!.remindedAt).toBe(remindedAt);
  });

  it("finishes the work at its first mark and keeps a completion time it has; plain edits log nothing", async () => {
    const id = await insertAssignment({ title: "Essay", courseId: null, dueDate: "2026-10-20", reminderMinutes: 60 });
    await saveAssignmentEdit(id, { ...EDIT, pointsEarned: 8, pointsPossible: 10 }, "2026-10-14T07:00:00Z");
    expect(await getAssignment(id)).toMatchObject({ status: "done", completedAt: "2026-10-14T07:00:00Z", pointsEarned: 8 });
    await saveAssignmentEdit(id, { ...EDIT, pointsEarned: 9, pointsPossible: 10 }, "2026-10-15T07:00:00Z");
    expect(await getAssignment(id)).toMatchObject({ status: "done", completedAt: "2026-10-14T07:00:00Z", pointsEarned: 9 });
    db.raw.exec(`UPDATE assignments SET status = 'in_progress' WHERE id = ${id}`);
    await saveAssignmentEdit(id, { ...EDIT, notes: "no mark" }, "2026-10-16T07:00:00Z");
    expect(await getAssignment(id)).toMatchObject({ status: "in_progress", pointsEarned: null });
    expect(activity().map((r) => r.kind)).toEqual(["created"]);
  });
});

describe("utcNow", () => {
  it("writes whole seconds in UTC", () => {
    expect(utcNow(new Date(Date.UTC(2026, 9, 14, 7, 5, 9, 876)))).toBe("2026-10-14T07:05:09Z");
  });
});
