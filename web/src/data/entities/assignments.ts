// Storage operations for assignments. Each write is one transaction that also carries its activity
// row; every value travels as a bound parameter.
import { activityRow, buildUpdate, liveCourseFilter, NOW_SQL, one, ref, select, softDelete, transact, type SqlParam, type Statement } from "..";
import { UPDATE_WHITELISTS } from "../rows";
import { containsPattern, emptyAsNull, utcNow, type InsertOptions } from "./common";
import type { AssignmentKind } from "./labels";
import type { Assignment, AssignmentStatus } from "./types";

// The editors' whitelists are the data layer's own, so the two can never drift apart.
export const ASSIGNMENT_FIELDS = UPDATE_WHITELISTS.assignments;
export type AssignmentPatch = Partial<Pick<Assignment, (typeof ASSIGNMENT_FIELDS)[number]>>;


export interface AssignmentFilter {
  courseId?: number | null;
  /** "open": anything not done; any other value: exactly that status. */
  status?: AssignmentStatus | "open" | null;
  from?: string | null;
  to?: string | null;
  kinds?: readonly AssignmentKind[] | null;
  search?: string | null;
  /**
   * Only what is still open, and everything of the courses not archived: what a page of the term
   * of now works from (open deadlines, and the grades of the courses in use), without the finished
   * work of every archived course of the past.
   */
  openOrCurrent?: boolean;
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
  if (filter.openOrCurrent)
    where.push("(a.status <> 'done' OR a.course_id IN (SELECT id FROM courses WHERE deleted_at IS NULL AND archived = 0))");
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

/** The fields a course's grade and its work counts are worked out from, and nothing longer. */
export type GradedAssignment = Pick<
  Assignment,
  "id" | "courseId" | "categoryId" | "title" | "status" | "dueDate" | "pointsEarned" | "pointsPossible" | "extraCredit" | "excluded"
>;

export interface GradedScope {
  /** Only the work of the courses not archived: the grades of the term of now. */
  currentOnly?: boolean;
  /** With `currentOnly`, also the work of any course (or none) due within these days. */
  orDueIn?: { from: string; to: string } | null;
}

/**
 * Live assignments as the grade pages use them, in `listAssignments`' order (the grade math sees
 * each course's work in the same order either way): notes, times and reminders stay behind, and
 * with a scope the finished years of archived courses do too.
 */
export function listGradedAssignments(scope: GradedScope = {}): Promise<GradedAssignment[]> {
  const where = ["a.deleted_at IS NULL", liveCourseFilter("a")];
  const params: SqlParam[] = [];
  if (scope.currentOnly) {
    const current = "a.course_id IN (SELECT id FROM courses WHERE deleted_at IS NULL AND archived = 0)";
    if (scope.orDueIn) {
      params.push(scope.orDueIn.from, scope.orDueIn.to);
      where.push(`(${current} OR (a.due_date >= ?1 AND a.due_date <= ?2))`);
    } else where.push(current);
  }
  return select<GradedAssignment>(
    `SELECT a.id, a.course_id, a.category_id, a.title, a.status, a.due_date, a.points_earned, a.points_possible,
            a.extra_credit, a.excluded
     FROM assignments a WHERE ${where.join(" AND ")}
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

/**
 * A mark as one UPDATE that decides from the stored row itself, so it needs no read first (a mark
 * typed just before the page goes is saved by a flush that must be on its way at once): a first
 * mark finishes the work, keeping a completion time it already has; a mark taken away leaves the
 * status as it is.
 */
export function markStatement(id: number, earned: number | null, possible: number | null, now: string): Statement {
  return {
    sql: `UPDATE assignments SET
            points_earned = ?1, points_possible = ?2,
            completed_at = CASE WHEN ?1 IS NOT NULL AND status <> 'done' THEN COALESCE(completed_at, ?3)
                                ELSE completed_at END,
            status = CASE WHEN ?1 IS NOT NULL THEN 'done' ELSE status END,
            updated_at = ${NOW_SQL}
          WHERE id = ?4`,
    params: [earned, possible, now, id],
  };
}

export async function recordMark(
  assignment: AssignmentRef,
  earned: number | null,
  possible: number | null,
  now: string = utcNow(),
): Promise<void> {
  await transact(
    [
      markStatement(assignment.id, earned, possible, now),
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

export interface ReminderRow {
  id: number;
  title: string;
  dueDate: string;
  dueTime: string | null;
  reminderMinutes: number;
  remindedAt: string | null;
}

/**
 * Open assignments with a lead time and a due date, in live courses or none, that have not been
 * reminded by `now` (UTC text): a mark later than now was written under a clock that ran ahead.
 */
export function listReminderCandidates(now: string): Promise<ReminderRow[]> {
  return select<ReminderRow>(
    `SELECT a.id, a.title, a.due_date, a.due_time, a.reminder_minutes, a.reminded_at FROM assignments a
     WHERE a.deleted_at IS NULL AND a.status <> 'done' AND a.reminder_minutes IS NOT NULL
       AND (a.reminded_at IS NULL OR a.reminded_at > ?1) AND a.due_date IS NOT NULL AND ${liveCourseFilter("a")}
     ORDER BY a.due_date, a.due_time, a.id`,
    [now],
  );
}

/**
 * Marks one reminder as given at `at` (UTC text): the moment of the run that decided it, so the mark
 * and the later comparison with it read the same clock.
 */
export async function markReminded(id: number, at: string): Promise<void> {
  await transact([{ sql: "UPDATE assignments SET reminded_at = ?2 WHERE id = ?1", params: [id, at] }], "assignments");
}
