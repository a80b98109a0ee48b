// Row records and statement builders. Rows come back from SQLite with snake_case column names and
// leave this module with camelCase keys; patches go the other way.

import type { SqlParam, SqlValue, Statement } from "./db";

/**
 * Column names already turned: every row of a read has the same few columns, and running the
 * pattern once per column of every row made turning a few thousand rows cost more than reading them.
 */
const camelKeys = new Map<string, string>();
/** Enough for every column and alias the screens read; past it, the names are turned afresh. */
const CAMEL_KEYS_KEPT = 2000;

/** Each underscore followed by a lower-case letter becomes that letter in upper case. */
export function camelKey(key: string): string {
  let camel = camelKeys.get(key);
  if (camel === undefined) {
    camel = key.replace(/_([a-z])/g, (_, letter: string) => letter.toUpperCase());
    if (camelKeys.size >= CAMEL_KEYS_KEPT) camelKeys.clear();
    camelKeys.set(key, camel);
  }
  return camel;
}

/** An underscore before every upper-case letter, which is lowered. */
export function snakeKey(key: string): string {
  return key.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
}

export function camelRow<T = Record<string, unknown>>(row: Record<string, unknown>): T {
  const out: Record<string, unknown> = {};
  for (const key in row) out[camelKey(key)] = row[key];
  return out as T;
}

/** The parameter form of a value: structured values travel as their JSON text. */
export function toSqlValue(v: unknown): SqlValue {
  if (v === null || v === undefined) return null;
  if (typeof v === "boolean") return v ? 1 : 0;
  if (typeof v === "number" || typeof v === "string") return v;
  return JSON.stringify(v) ?? null;
}

/** The database clock's "now" in the stored moment format. */
export const NOW_SQL = "strftime('%Y-%m-%dT%H:%M:%SZ','now')";

/**
 * Keeps rows without a course and rows whose course is not soft-deleted. The unary plus keeps the
 * filter from choosing the course_id index: nearly every row passes it, and a read led through
 * that index would give up the index that serves the query's own range or order (a deck's due
 * cards, a week's sessions) for a sort of every row the course filter let through.
 */
export function liveCourseFilter(alias: string): string {
  return `(+${alias}.course_id IS NULL OR +${alias}.course_id IN (SELECT id FROM courses WHERE deleted_at IS NULL))`;
}

/** The patch keys each table's editors may change. */
export const UPDATE_WHITELISTS = {
  courses: [
    "code",
    "name",
    "term",
    "instructor",
    "credits",
    "color",
    "syllabus",
    "targetGrade",
    "gradeRounding",
    "ungradedPolicy",
    "categoryMode",
    "archived",
    "sortOrder",
  ],
  assignments: [
    "title",
    "courseId",
    "categoryId",
    "kind",
    "dueDate",
    "dueTime",
    "priority",
    "estimatedMinutes",
    "status",
    "notes",
    "completedAt",
    "pointsEarned",
    "pointsPossible",
    "extraCredit",
    "excluded",
    "reminderMinutes",
    "remindedAt",
  ],
  events: ["title", "courseId", "kind", "startAt", "endAt", "allDay", "location", "notes"],
  study_topics: ["name", "assignmentId", "difficulty", "confidence", "estimatedMinutes"],
  study_sessions: [
    "title",
    "courseId",
    "topicId",
    "assignmentId",
    "plannedDate",
    "plannedStart",
    "plannedMinutes",
    "status",
    "actualMinutes",
    "completedAt",
    "notes",
  ],
  notes: ["title", "body", "courseId"],
  materials: ["title", "courseId", "assignmentId", "topic", "tags", "url"],
} as const satisfies Record<string, readonly string[]>;

/**
 * An UPDATE of the allowed, defined keys of the patch (in the patch's order), which also stamps
 * updated_at; null when nothing is left to write. Table and column names come only from the caller's
 * code and the whitelist, never from the patch's values.
 */
export function buildUpdate(
  table: string,
  id: number | SqlParam,
  patch: Record<string, unknown>,
  allowed: readonly string[],
): Statement | null {
  const keys = Object.keys(patch).filter((k) => allowed.includes(k) && patch[k] !== undefined);
  if (keys.length === 0) return null;
  const assignments = keys.map((k, i) => `${snakeKey(k)} = ?${i + 1}`).join(", ");
  const params: SqlParam[] = keys.map((k) => toSqlValue(patch[k]));
  params.push(id as SqlParam);
  return {
    sql: `UPDATE ${table} SET ${assignments}, updated_at = ${NOW_SQL} WHERE id = ?${keys.length + 1}`,
    params,
  };
}

/** The activity-feed row that goes in the same transaction as the change it describes. */
export function activityRow(
  kind: string,
  entity: string,
  entityId: number | SqlParam | null,
  summary: string,
  courseId: number | null = null,
): Statement {
  return {
    sql: "INSERT INTO activity (kind, entity, entity_id, course_id, summary) VALUES (?1, ?2, ?3, ?4, ?5)",
    params: [kind, entity, entityId ?? null, courseId, summary],
  };
}
