// The calendar's reads over a date range: the same rows, filters and order as the event, assignment
// and study-session lists, but only the columns that its pills, blocks, day panel and moves use. A
// full term's month holds a couple of thousand items; every column of them made a reply three times
// the size, whose reading took longer than drawing the month. Opening an item reads its whole row.
import { liveCourseFilter, one, select } from "../../data";
import type { CalendarEvent, StudySession } from "../../data/entities";
import type { AssignmentFields, EventFields, SessionFields } from "./itemRules";

/** An event's item fields, and its kind for the day panel's line. */
export type CalendarEventRow = EventFields & Pick<CalendarEvent, "kind">;
export type CalendarAssignmentRow = AssignmentFields;
export type CalendarSessionRow = SessionFields;

export function calendarEvents(from: string, to: string): Promise<CalendarEventRow[]> {
  return select<CalendarEventRow>(
    `SELECT e.id, e.course_id, e.title, e.kind, e.start_at, e.end_at, e.all_day FROM events e
     WHERE e.deleted_at IS NULL AND ${liveCourseFilter("e")}
       AND substr(e.start_at, 1, 10) <= ?2 AND substr(COALESCE(e.end_at, e.start_at), 1, 10) >= ?1
     ORDER BY e.all_day DESC, e.start_at, e.id`,
    [from, to],
  );
}

/** Every status; only dated work can be on a day. */
export function calendarAssignments(from: string, to: string): Promise<CalendarAssignmentRow[]> {
  return select<CalendarAssignmentRow>(
    `SELECT a.id, a.course_id, a.title, a.due_date, a.due_time, a.status FROM assignments a
     WHERE a.deleted_at IS NULL AND ${liveCourseFilter("a")} AND a.due_date >= ?1 AND a.due_date <= ?2
     ORDER BY a.due_date IS NULL, a.due_date, a.due_time IS NULL, a.due_time, a.priority DESC, a.id`,
    [from, to],
  );
}

const SESSION_DAY = "COALESCE(s.planned_date, substr(s.completed_at, 1, 10))";

export function calendarSessions(from: string, to: string): Promise<CalendarSessionRow[]> {
  return select<CalendarSessionRow>(
    `SELECT s.id, s.course_id, s.title, s.planned_date, s.planned_start, s.planned_minutes, s.status FROM study_sessions s
     WHERE s.deleted_at IS NULL AND ${liveCourseFilter("s")} AND ${SESSION_DAY} BETWEEN ?1 AND ?2
     ORDER BY ${SESSION_DAY}, s.planned_start IS NULL, s.planned_start, s.id`,
    [from, to],
  );
}

/** The whole rows behind an opened item, for its editor; null once the row is gone (assignments: `getAssignment`). */
export function fullEvent(id: number): Promise<CalendarEvent | null> {
  return one<CalendarEvent>("SELECT * FROM events WHERE id = ?1 AND deleted_at IS NULL", [id]);
}

export function fullSession(id: number): Promise<StudySession | null> {
  return one<StudySession>("SELECT * FROM study_sessions WHERE id = ?1 AND deleted_at IS NULL", [id]);
}
