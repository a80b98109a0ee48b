// Storage operations for study topics and study sessions. Each write is one transaction that also
// carries its activity row where the feed records one.
import { activityRow, buildUpdate, liveCourseFilter, ref, select, softDelete, transact, type Statement } from "..";
import { todayString } from "../../lib/dates";
import { UPDATE_WHITELISTS } from "../rows";
import { utcNow } from "./common";

export type SessionStatus = "planned" | "done" | "skipped";
export type SessionSource = "manual" | "planner" | "timer";

export interface StudyTopic {
  id: number;
  courseId: number;
  assignmentId: number | null;
  name: string;
  difficulty: number;
  confidence: number;
  estimatedMinutes: number;
  createdAt: string;
  updatedAt: string;
}

export interface StudySession {
  id: number;
  courseId: number | null;
  topicId: number | null;
  assignmentId: number | null;
  title: string;
  plannedDate: string | null;
  plannedStart: string | null;
  plannedMinutes: number | null;
  status: SessionStatus;
  actualMinutes: number | null;
  completedAt: string | null;
  source: SessionSource;
  notes: string;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

export const TOPIC_FIELDS = UPDATE_WHITELISTS.study_topics;
export const SESSION_FIELDS = UPDATE_WHITELISTS.study_sessions;
export type TopicPatch = Partial<Pick<StudyTopic, (typeof TOPIC_FIELDS)[number]>>;
export type SessionPatch = Partial<Pick<StudySession, (typeof SESSION_FIELDS)[number]>>;

/** A topic added from a page starts in the middle of both scales, an hour long. */
export const NEW_TOPIC = { difficulty: 3, confidence: 3, estimatedMinutes: 60 } as const;

export function listStudyTopics(courseId?: number | null): Promise<StudyTopic[]> {
  const byCourse = courseId !== undefined && courseId !== null;
  return select<StudyTopic>(
    `SELECT t.* FROM study_topics t JOIN courses c ON c.id = t.course_id
     WHERE c.deleted_at IS NULL${byCourse ? " AND t.course_id = ?1" : ""}
     ORDER BY t.course_id, t.id`,
    byCourse ? [courseId] : [],
  );
}

export interface NewTopic {
  courseId: number;
  assignmentId?: number | null;
  name: string;
  difficulty?: number;
  confidence?: number;
  estimatedMinutes?: number;
}

export async function insertStudyTopic(t: NewTopic): Promise<number> {
  const [inserted] = await transact(
    [
      {
        sql: `INSERT INTO study_topics (course_id, assignment_id, name, difficulty, confidence, estimated_minutes)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6)`,
        params: [
          t.courseId,
          t.assignmentId ?? null,
          t.name.trim(),
          t.difficulty ?? NEW_TOPIC.difficulty,
          t.confidence ?? NEW_TOPIC.confidence,
          t.estimatedMinutes ?? NEW_TOPIC.estimatedMinutes,
        ],
      },
    ],
    "study_topics",
  );
  return inserted!.lastInsertId;
}

export async function updateStudyTopic(id: number, patch: TopicPatch): Promise<void> {
  await transact([buildUpdate("study_topics", id, patch, TOPIC_FIELDS)], "study_topics");
}

/** A hard delete: the schema clears the topic from its sessions, which stay in the study log. */
export async function deleteStudyTopic(id: number): Promise<void> {
  await transact([{ sql: "DELETE FROM study_topics WHERE id = ?1", params: [id] }], "study_topics", "study_sessions");
}

const SESSION_DAY = "COALESCE(s.planned_date, substr(s.completed_at, 1, 10))";

/**
 * A session's day between ?1 and ?2 (local dates). The day is worked out from two columns, which no
 * index can serve, so ranges on the raw columns come first and pick the candidates through the
 * indexes on the planned date and on the completed time: one range per column, each the day's own
 * (`+` keeps the planned date's index out of the second, which would take every unplanned
 * session). The exact condition stays as the final say.
 */
const SESSION_IN_RANGE = `(s.planned_date BETWEEN ?1 AND ?2
       OR (+s.planned_date IS NULL AND s.completed_at >= ?1 AND s.completed_at < date(?2, '+1 day')))
     AND ${SESSION_DAY} BETWEEN ?1 AND ?2`;

export function listStudySessions(from: string, to: string): Promise<StudySession[]> {
  return select<StudySession>(
    `SELECT s.* FROM study_sessions s
     WHERE s.deleted_at IS NULL AND ${liveCourseFilter("s")} AND ${SESSION_IN_RANGE}
     ORDER BY ${SESSION_DAY}, s.planned_start IS NULL, s.planned_start, s.id`,
    [from, to],
  );
}

export interface NewSession {
  title: string;
  courseId?: number | null;
  topicId?: number | null;
  assignmentId?: number | null;
  plannedDate?: string | null;
  plannedStart?: string | null;
  plannedMinutes?: number | null;
  source?: SessionSource;
  status?: SessionStatus;
  actualMinutes?: number | null;
  completedAt?: string | null;
  notes?: string;
}

/** The INSERT every new session goes through: all twelve columns, with their defaults. */
export function sessionInsert(s: NewSession): Statement {
  return {
    sql: `INSERT INTO study_sessions (title, course_id, topic_id, assignment_id, planned_date, planned_start,
            planned_minutes, source, status, actual_minutes, completed_at, notes)
          VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)`,
    params: [
      s.title.trim(),
      s.courseId ?? null,
      s.topicId ?? null,
      s.assignmentId ?? null,
      s.plannedDate ?? null,
      s.plannedStart ?? null,
      s.plannedMinutes ?? null,
      s.source ?? "manual",
      s.status ?? "planned",
      s.actualMinutes ?? null,
      s.completedAt ?? null,
      s.notes ?? "",
    ],
  };
}

/**
 * Stores the sessions with one activity row. `replacing` (earlier suggestions to delete) goes into
 * the same transaction: deleting them in a write of their own would lose the old plan whenever
 * storing the new one fails.
 */
export async function insertPlannedSessions(list: readonly NewSession[], activityText?: string, replacing: readonly number[] = []): Promise<void> {
  if (list.length === 0) return;
  await transact(
    [
      ...replacing.map(suggestionDelete),
      ...list.map(sessionInsert),
      activityText ? activityRow("planned", "study_sessions", null, activityText) : null,
    ],
    "study_sessions",
  );
}

export interface LoggedStudy {
  title: string;
  courseId?: number | null;
  plannedDate?: string | null;
  actualMinutes: number;
  completedAt?: string;
}

export async function logStudySession(entry: LoggedStudy): Promise<number> {
  const title = entry.title.trim();
  const [inserted] = await transact(
    [
      sessionInsert({
        title,
        courseId: entry.courseId,
        plannedDate: entry.plannedDate,
        status: "done",
        actualMinutes: entry.actualMinutes,
        completedAt: entry.completedAt ?? utcNow(),
      }),
      activityRow("studied", "study_sessions", ref(0), `Studied ${title} for ${entry.actualMinutes} min`, entry.courseId ?? null),
    ],
    "study_sessions",
  );
  return inserted!.lastInsertId;
}

type SessionRef = Pick<StudySession, "id" | "title" | "courseId">;

/**
 * Study done ahead of its planned day counts on the day it was done: the streak, "studied today" and
 * the week's days read a done session's day from its planned date, and a day still to come cannot
 * have had it. A block marked done after its day keeps that day (it may well have been done then).
 */
export function doneAheadToToday(id: number, today: string): Statement {
  return { sql: "UPDATE study_sessions SET planned_date = ?1 WHERE id = ?2 AND planned_date > ?1", params: [today, id] };
}

export async function markSessionDone(session: SessionRef, minutes: number, now: string = utcNow()): Promise<void> {
  await transact(
    [
      buildUpdate("study_sessions", session.id, { status: "done", actualMinutes: minutes, completedAt: now }, SESSION_FIELDS),
      doneAheadToToday(session.id, todayString(new Date(now))),
      activityRow("studied", "study_sessions", session.id, `Studied ${session.title} for ${minutes} min`, session.courseId),
    ],
    "study_sessions",
  );
}

export async function updateStudySession(id: number, patch: SessionPatch): Promise<void> {
  await transact([buildUpdate("study_sessions", id, patch, SESSION_FIELDS)], "study_sessions");
}

export async function removeStudySession(session: Pick<StudySession, "id" | "title">): Promise<void> {
  await softDelete("study_sessions", session.id, `Removed study session “${session.title}”`);
}

/**
 * Deletes one of the planner's earlier suggestions while it is still only planned; a session that was
 * finished or skipped meanwhile is left alone by the statement itself.
 */
function suggestionDelete(id: number): Statement {
  return { sql: "DELETE FROM study_sessions WHERE id = ?1 AND source = 'planner' AND status = 'planned'", params: [id] };
}

/**
 * Total actual minutes per day of the done sessions in the range: the one reading of "studied on a
 * day" that Home, the streak and the focus rewards all share, so they never disagree about a day.
 */
export async function studyMinutesByDay(from: string, to: string): Promise<Record<string, number>> {
  // Candidates come through the indexes, as for SESSION_IN_RANGE: the planned day in the range, or
  // a UTC completion time within a day of it (no local time is more than 14 hours from UTC); the
  // local day then decides.
  const rows = await select<{ day: string; minutes: number }>(
    `SELECT day, SUM(actual_minutes) AS minutes FROM (
       SELECT COALESCE(planned_date, date(completed_at, 'localtime')) AS day, actual_minutes FROM study_sessions
       WHERE deleted_at IS NULL AND status = 'done' AND actual_minutes > 0
         AND (planned_date BETWEEN ?1 AND ?2
              OR (+planned_date IS NULL AND completed_at >= date(?1, '-1 day') AND completed_at < date(?2, '+2 days'))))
     WHERE day BETWEEN ?1 AND ?2 GROUP BY day`,
    [from, to],
  );
  const out: Record<string, number> = {};
  for (const r of rows) out[r.day] = r.minutes;
  return out;
}

export interface SessionWork {
  topicId: number | null;
  assignmentId: number | null;
  status: SessionStatus;
  plannedMinutes: number | null;
  actualMinutes: number | null;
}

/**
 * Only what the planner counts of each session in the range (the time given to a topic or an
 * assignment): screens that plan beside other work read these few columns, not whole rows, since a
 * busy term has thousands of sessions in a planning window.
 */
export function listSessionWork(from: string, to: string): Promise<SessionWork[]> {
  return select<SessionWork>(
    `SELECT s.topic_id, s.assignment_id, s.status, s.planned_minutes, s.actual_minutes FROM study_sessions s
     WHERE s.deleted_at IS NULL AND ${liveCourseFilter("s")} AND ${SESSION_IN_RANGE}`,
    [from, to],
  );
}

export interface AssignmentStudy {
  assignmentId: number;
  /** Actual minutes of the done sessions. */
  studiedMinutes: number;
  /** Planned minutes of the sessions still planned. */
  plannedMinutes: number;
}

/**
 * Per assignment, the minutes studied and still planned over the sessions in the range: the two
 * figures a deadline's progress line shows, summed where the rows are, so a page that shows them
 * does not read every session of a busy term to add them up.
 */
export function listAssignmentStudy(from: string, to: string): Promise<AssignmentStudy[]> {
  return select<AssignmentStudy>(
    `SELECT s.assignment_id,
            COALESCE(SUM(CASE WHEN s.status = 'done' THEN s.actual_minutes END), 0) AS studied_minutes,
            COALESCE(SUM(CASE WHEN s.status = 'planned' THEN s.planned_minutes END), 0) AS planned_minutes
     FROM study_sessions s
     WHERE s.deleted_at IS NULL AND s.assignment_id IS NOT NULL AND ${liveCourseFilter("s")} AND ${SESSION_IN_RANGE}
     GROUP BY s.assignment_id`,
    [from, to],
  );
}

export interface PlanningSession extends SessionWork {
  id: number;
  plannedDate: string | null;
  source: SessionSource;
}

/**
 * The sessions in the range with only what planning around them reads: the time they give to a
 * topic or an assignment, the day they book, and whether they are the planner's own suggestions.
 */
export function listPlanningSessions(from: string, to: string): Promise<PlanningSession[]> {
  return select<PlanningSession>(
    `SELECT s.id, s.topic_id, s.assignment_id, s.status, s.planned_date, s.planned_minutes, s.actual_minutes, s.source
     FROM study_sessions s
     WHERE s.deleted_at IS NULL AND ${liveCourseFilter("s")} AND ${SESSION_IN_RANGE}
     ORDER BY ${SESSION_DAY}, s.planned_start IS NULL, s.planned_start, s.id`,
    [from, to],
  );
}
