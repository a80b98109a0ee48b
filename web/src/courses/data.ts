// Storage operations for courses, grading categories, assignments and calendar events. Each write
// is one transaction that also carries its activity row; every value travels as a bound parameter.
import {
  activityRow,
  buildUpdate,
  courseLabel,
  liveCourseFilter,
  NOW_SQL,
  one,
  ref,
  select,
  softDelete,
  transact,
  type SqlParam,
  type Statement,
} from "../data";
import { UPDATE_WHITELISTS } from "../data/rows";
import type { AssignmentKind } from "./labels";
import type { Assignment, AssignmentStatus, CalendarEvent, Course, EventKind, GradeCategory } from "./types";

// The editors' whitelists are the data layer's own, so the two can never drift apart.
export const ASSIGNMENT_FIELDS = UPDATE_WHITELISTS.assignments;
export const EVENT_FIELDS = UPDATE_WHITELISTS.events;
export const COURSE_FIELDS = UPDATE_WHITELISTS.courses;

type Patch<T, K extends keyof T> = Partial<Pick<T, K>>;
export type AssignmentPatch = Patch<Assignment, (typeof ASSIGNMENT_FIELDS)[number]>;
export type EventPatch = Omit<Patch<CalendarEvent, (typeof EVENT_FIELDS)[number]>, "allDay"> & {
  allDay?: number | boolean;
};
export type CoursePatch = Patch<Course, (typeof COURSE_FIELDS)[number]>;

/** The moment the interface stamps on a row: UTC, whole seconds. */
export function utcNow(at: Date = new Date()): string {
  return at.toISOString().replace(/\.\d{3}Z$/, "Z");
}

function emptyAsNull(value: string | null | undefined): string | null {
  return value === undefined || value === null || value === "" ? null : value;
}

/** The search text as a LIKE pattern that matches it literally anywhere. */
function containsPattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
}

// ---------------------------------------------------------------------------------------------
// Assignments

export interface AssignmentFilter {
  courseId?: number | null;
  /** "open": anything not done; any other value: exactly that status. */
  status?: AssignmentStatus | "open" | null;
  from?: string | null;
  to?: string | null;
  kinds?: readonly AssignmentKind[] | null;
  search?: string | null;
}

export function listAssignments(filter: AssignmentFilter = {}): Promise<Assignment[]> {
  const where = ["a.deleted_at IS NULL", liveCourseFilter("a")];
  const params: SqlParam[] = [];
  const bind = (value: SqlParam) => {
    params.push(value);
    return `?${params.length}`;
  };
  if (filter.courseId !== undefined && filter.courseId !== null) where.push(`a.course_id = ${bind(filter.courseId)}`);
  if (filter.status === "open") where.push("a.status <> 'done'");
  else if (filter.status) where.push(`a.status = ${bind(filter.status)}`);
  if (filter.from) where.push(`a.due_date >= ${bind(filter.from)}`);
  if (filter.to) where.push(`a.due_date <= ${bind(filter.to)}`);
  if (filter.kinds && filter.kinds.length > 0) where.push(`a.kind IN (${filter.kinds.map((k) => bind(k)).join(", ")})`);
  const search = filter.search?.trim();
  if (search) {
    const p = bind(containsPattern(search));
    where.push(`(a.title LIKE ${p} ESCAPE '\\' OR a.notes LIKE ${p} ESCAPE '\\')`);
  }
  return select<Assignment>(
    `SELECT a.* FROM assignments a WHERE ${where.join(" AND ")}
     ORDER BY a.due_date IS NULL, a.due_date, a.due_time IS NULL, a.due_time, a.priority DESC, a.id`,
    params,
  );
}

export function getAssignment(id: number): Promise<Assignment | null> {
  return one<Assignment>("SELECT * FROM assignments WHERE id = ?1", [id]);
}

export interface NewAssignment {
  title: string;
  courseId: number | null;
  categoryId?: number | null;
  kind?: AssignmentKind;
  dueDate?: string | null;
  dueTime?: string | null;
  priority?: number;
  estimatedMinutes?: number | null;
  notes?: string;
  pointsPossible?: number | null;
  reminderMinutes?: number | null;
  /** A mark given with the new work finishes it at once. */
  pointsEarned?: number | null;
  extraCredit?: boolean;
  excluded?: boolean;
}

/**
 * Adds one assignment, its marks and flags included, with its activity row: one transaction, so a
 * failure leaves nothing behind and trying again cannot make a second copy.
 */
export interface InsertOptions {
  /** Stamped as the completion time when the new work carries a mark. */
  now?: string;
  /** More statements for the same transaction (an editor's draft removal). */
  alongside?: readonly Statement[];
}

/** Removes the stored draft of a new-item editor ("draft.{name}" in the settings table). */
export function clearDraftStatement(name: string): Statement {
  return { sql: "DELETE FROM settings WHERE key = ?1", params: [`draft.${name}`] };
}

export async function insertAssignment(a: NewAssignment, { now = utcNow(), alongside = [] }: InsertOptions = {}): Promise<number> {
  const title = a.title.trim();
  const courseId = a.courseId ?? null;
  const earned = a.pointsEarned ?? null;
  const [inserted] = await transact(
    [
      {
        sql: `INSERT INTO assignments (title, course_id, category_id, kind, due_date, due_time, priority,
                estimated_minutes, notes, points_possible, reminder_minutes, points_earned, extra_credit, excluded,
                status, completed_at)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)`,
        params: [
          title,
          courseId,
          a.categoryId ?? null,
          a.kind ?? "assignment",
          emptyAsNull(a.dueDate),
          emptyAsNull(a.dueTime),
          a.priority ?? 1,
          a.estimatedMinutes ?? null,
          a.notes ?? "",
          a.pointsPossible ?? null,
          a.reminderMinutes ?? null,
          earned,
          a.extraCredit ? 1 : 0,
          a.excluded ? 1 : 0,
          earned === null ? "todo" : "done",
          earned === null ? null : now,
        ],
      },
      activityRow("created", "assignments", ref(0), `Added “${title}”`, courseId),
      ...alongside,
    ],
    "assignments",
  );
  return inserted!.lastInsertId;
}

export async function updateAssignment(id: number, patch: AssignmentPatch): Promise<void> {
  const full: Record<string, unknown> = { ...patch };
  // A new due moment or lead time means the reminder has not been sent for it yet.
  if (patch.dueDate !== undefined || patch.dueTime !== undefined || patch.reminderMinutes !== undefined) {
    full.remindedAt = null;
  }
  await transact([buildUpdate("assignments", id, full, ASSIGNMENT_FIELDS)], "assignments");
}

/** Every field the assignment editor writes back, as stored (empty date and time as null, flags 0/1). */
export interface AssignmentEdit {
  title: string;
  courseId: number | null;
  categoryId: number | null;
  kind: AssignmentKind;
  dueDate: string | null;
  dueTime: string | null;
  priority: number;
  estimatedMinutes: number | null;
  notes: string;
  pointsEarned: number | null;
  pointsPossible: number | null;
  extraCredit: number;
  excluded: number;
  reminderMinutes: number | null;
}

/**
 * The editor's save as one UPDATE that decides from the stored row itself, so it needs no read
 * first (an autosave flushed as the page goes must be on its way at once): a sent reminder is
 * re-armed only when the due moment or the lead time changes, and a first mark finishes the work,
 * keeping a completion time it already has. SQLite evaluates every SET expression on the row as it
 * was before the update.
 */
export function assignmentEditStatement(id: number, e: AssignmentEdit, now: string): Statement {
  return {
    sql: `UPDATE assignments SET
            title = ?1, course_id = ?2, category_id = ?3, kind = ?4, priority = ?5, estimated_minutes = ?6, notes = ?7,
            points_earned = ?8, points_possible = ?9, extra_credit = ?10, excluded = ?11,
            reminded_at = CASE WHEN due_date IS ?12 AND due_time IS ?13 AND reminder_minutes IS ?14
                               THEN reminded_at ELSE NULL END,
            due_date = ?12, due_time = ?13, reminder_minutes = ?14,
            completed_at = CASE WHEN ?8 IS NOT NULL AND status <> 'done' THEN COALESCE(completed_at, ?15)
                                ELSE completed_at END,
            status = CASE WHEN ?8 IS NOT NULL THEN 'done' ELSE status END,
            updated_at = ${NOW_SQL}
          WHERE id = ?16`,
    params: [
      e.title.trim(),
      e.courseId,
      e.categoryId,
      e.kind,
      e.priority,
      e.estimatedMinutes,
      e.notes,
      e.pointsEarned,
      e.pointsPossible,
      e.extraCredit,
      e.excluded,
      e.dueDate,
      e.dueTime,
      e.reminderMinutes,
      now,
      id,
    ],
  };
}

export async function saveAssignmentEdit(id: number, edit: AssignmentEdit, now: string = utcNow()): Promise<void> {
  await transact([assignmentEditStatement(id, edit, now)], "assignments");
}

type AssignmentRef = Pick<Assignment, "id" | "title" | "courseId">;

export async function setAssignmentStatus(assignment: AssignmentRef, status: AssignmentStatus): Promise<void> {
  const done = status === "done";
  await transact(
    [
      buildUpdate("assignments", assignment.id, { status, completedAt: done ? utcNow() : null }, ASSIGNMENT_FIELDS),
      done ? activityRow("completed", "assignments", assignment.id, `Finished “${assignment.title}”`, assignment.courseId) : null,
    ],
    "assignments",
  );
}

export async function recordMark(
  assignment: AssignmentRef & Pick<Assignment, "status" | "completedAt">,
  earned: number | null,
  possible: number | null,
): Promise<void> {
  const patch: AssignmentPatch =
    earned !== null && assignment.status !== "done"
      ? { pointsEarned: earned, pointsPossible: possible, status: "done", completedAt: assignment.completedAt ?? utcNow() }
      : { pointsEarned: earned, pointsPossible: possible };
  await transact(
    [
      buildUpdate("assignments", assignment.id, patch, ASSIGNMENT_FIELDS),
      earned === null
        ? null
        : activityRow("graded", "assignments", assignment.id, `Recorded a mark for “${assignment.title}”`, assignment.courseId),
    ],
    "assignments",
  );
}

export async function deleteAssignment(assignment: Pick<Assignment, "id" | "title">): Promise<void> {
  await softDelete("assignments", assignment.id, `Moved “${assignment.title}” to Recently deleted`);
}

// ---------------------------------------------------------------------------------------------
// Events

export function listEvents(from: string, to: string): Promise<CalendarEvent[]> {
  return select<CalendarEvent>(
    `SELECT e.* FROM events e
     WHERE e.deleted_at IS NULL AND ${liveCourseFilter("e")}
       AND substr(e.start_at, 1, 10) <= ?2 AND substr(COALESCE(e.end_at, e.start_at), 1, 10) >= ?1
     ORDER BY e.all_day DESC, e.start_at, e.id`,
    [from, to],
  );
}

export interface NewEvent {
  title: string;
  courseId: number | null;
  kind: EventKind;
  startAt: string;
  endAt: string | null;
  allDay: boolean | number;
  location?: string;
  notes?: string;
}

export function eventInsert(e: NewEvent): Statement {
  return {
    sql: `INSERT INTO events (title, course_id, kind, start_at, end_at, all_day, location, notes)
          VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)`,
    params: [e.title.trim(), e.courseId ?? null, e.kind, e.startAt, e.endAt ?? null, e.allDay ? 1 : 0, e.location ?? "", e.notes ?? ""],
  };
}

export async function insertEvent(e: NewEvent): Promise<number> {
  const title = e.title.trim();
  const [inserted] = await transact(
    [eventInsert(e), activityRow("created", "events", ref(0), `Added “${title}” to the calendar`, e.courseId ?? null)],
    "events",
  );
  return inserted!.lastInsertId;
}

export async function updateEvent(id: number, patch: EventPatch): Promise<void> {
  const full: Record<string, unknown> = { ...patch };
  if (typeof patch.allDay === "boolean") full.allDay = patch.allDay ? 1 : 0;
  await transact([buildUpdate("events", id, full, EVENT_FIELDS)], "events");
}

export async function deleteEvent(event: Pick<CalendarEvent, "id" | "title">): Promise<void> {
  await softDelete("events", event.id, `Moved “${event.title}” to Recently deleted`);
}

// ---------------------------------------------------------------------------------------------
// Courses and grading categories

export function listCourses(options: { includeArchived?: boolean } = {}): Promise<Course[]> {
  return select<Course>(
    `SELECT * FROM courses WHERE deleted_at IS NULL${options.includeArchived ? "" : " AND archived = 0"}
     ORDER BY archived, sort_order, code COLLATE NOCASE, name COLLATE NOCASE, id`,
  );
}

export function getCourse(id: number): Promise<Course | null> {
  return one<Course>("SELECT * FROM courses WHERE id = ?1 AND deleted_at IS NULL", [id]);
}

export function listCategories(courseId: number): Promise<GradeCategory[]> {
  return select<GradeCategory>("SELECT * FROM grade_categories WHERE course_id = ?1 ORDER BY sort_order, id", [courseId]);
}

export function listAllCategories(): Promise<GradeCategory[]> {
  return select<GradeCategory>("SELECT * FROM grade_categories ORDER BY course_id, sort_order, id");
}

export type CourseForm = Pick<Course, "code" | "name" | "term" | "instructor" | "credits" | "color"> &
  Partial<Pick<Course, "syllabus" | "targetGrade">>;

export interface CategoryDraft {
  id?: number | null;
  name: string;
  weight: number;
  dropLowest: number;
}

export async function insertCourse(
  form: CourseForm,
  categories: readonly CategoryDraft[],
  { alongside = [] }: Pick<InsertOptions, "alongside"> = {},
): Promise<number> {
  const code = form.code.trim();
  const name = form.name.trim();
  const [inserted] = await transact(
    [
      {
        sql: `INSERT INTO courses (code, name, term, instructor, credits, color, syllabus, target_grade, sort_order)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM courses))`,
        params: [
          code,
          name,
          form.term.trim(),
          form.instructor.trim(),
          form.credits ?? null,
          form.color,
          form.syllabus ?? "",
          form.targetGrade ?? null,
        ],
      },
      ...categories.map((c, index) => ({
        sql: "INSERT INTO grade_categories (course_id, name, weight, drop_lowest, sort_order) VALUES (?1, ?2, ?3, ?4, ?5)",
        params: [ref(0), c.name.trim(), c.weight, c.dropLowest, index],
      })),
      activityRow("created", "courses", ref(0), `Added ${courseLabel({ code, name })}`),
      ...alongside,
    ],
    "courses",
    "grade_categories",
  );
  return inserted!.lastInsertId;
}

export async function updateCourse(id: number, patch: CoursePatch): Promise<void> {
  await transact([buildUpdate("courses", id, patch, COURSE_FIELDS)], "courses");
}

type CourseRef = Pick<Course, "id" | "code" | "name">;

export async function setCourseArchived(course: CourseRef, archived: boolean): Promise<void> {
  const label = courseLabel(course);
  await transact(
    [
      buildUpdate("courses", course.id, { archived: archived ? 1 : 0 }, COURSE_FIELDS),
      archived
        ? activityRow("archived", "courses", course.id, `Archived ${label}`, course.id)
        : activityRow("unarchived", "courses", course.id, `Restored ${label}`, course.id),
    ],
    "courses",
  );
}

export async function deleteCourse(course: CourseRef): Promise<void> {
  await softDelete("courses", course.id, `Moved ${courseLabel(course)} to Recently deleted`);
}

/**
 * The statements that make the course's stored categories match the list: stored ones missing from
 * it are deleted (their assessments keep their marks and lose the category), listed ones are updated
 * (only where they belong to this course) or added. The deletion names the ids to keep, so nothing
 * has to be read first.
 */
export function categoryStatements(courseId: number, list: readonly CategoryDraft[]): Statement[] {
  const keep = list.map((c) => c.id).filter((id): id is number => typeof id === "number");
  const statements: Statement[] = [
    {
      sql: "DELETE FROM grade_categories WHERE course_id = ?1 AND id NOT IN (SELECT value FROM json_each(?2))",
      params: [courseId, JSON.stringify(keep)],
    },
  ];
  list.forEach((c, index) => {
    if (typeof c.id === "number") {
      statements.push({
        sql: `UPDATE grade_categories SET name = ?1, weight = ?2, drop_lowest = ?3, sort_order = ?4, updated_at = ${NOW_SQL}
              WHERE id = ?5 AND course_id = ?6`,
        params: [c.name.trim(), c.weight, c.dropLowest, index, c.id, courseId],
      });
    } else {
      statements.push({
        sql: "INSERT INTO grade_categories (course_id, name, weight, drop_lowest, sort_order) VALUES (?1, ?2, ?3, ?4, ?5)",
        params: [courseId, c.name.trim(), c.weight, c.dropLowest, index],
      });
    }
  });
  return statements;
}

export async function saveCategories(courseId: number, list: readonly CategoryDraft[]): Promise<void> {
  await transact(categoryStatements(courseId, list), "grade_categories", "assignments");
}

/**
 * The course editor's save: the course's fields and its whole category list in one transaction, so
 * a failing category never leaves the course half saved.
 */
export async function saveCourse(id: number, patch: CoursePatch, categories: readonly CategoryDraft[]): Promise<void> {
  await transact(
    [buildUpdate("courses", id, patch, COURSE_FIELDS), ...categoryStatements(id, categories)],
    "courses",
    "grade_categories",
    "assignments",
  );
}

// Drafts of the new-item editors live in the settings table beside the sections.
export { clearDraft, loadDraft, saveDraft } from "../settings";
