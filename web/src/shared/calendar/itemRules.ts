// How the three sources become calendar items: dates, times, colours. Pure over the rows.
import { timeToMinutes } from "../../lib/dates";
import type { Assignment, CalendarEvent, StudySession } from "../../data/entities";
import { ASSIGNMENT_COLOR, DEFAULT_SESSION_MINUTES, EVENT_COLOR, SESSION_COLOR, sortItems, type CalendarItem } from "./items";

type ColorOf = (courseId: number) => string | undefined;

const courseColor = (courseId: number | null, colorOf: ColorOf, fallback: string) =>
  (courseId !== null ? colorOf(courseId) : undefined) ?? fallback;

/** "…THH:MM" as minutes, when the text carries a clock time. */
function clockOf(at: string | null): number | null {
  return at !== null && at.length >= 16 ? timeToMinutes(at.slice(11, 16)) : null;
}

/** The fields of each source that make an item: the calendar reads only these. */
export type EventFields = Pick<CalendarEvent, "id" | "courseId" | "title" | "startAt" | "endAt" | "allDay">;
export type AssignmentFields = Pick<Assignment, "id" | "courseId" | "title" | "dueDate" | "dueTime" | "status">;
export type SessionFields = Pick<StudySession, "id" | "courseId" | "title" | "plannedDate" | "plannedStart" | "plannedMinutes" | "status">;

/** A multi-day event shows on its first day only. */
export function eventItem<E extends EventFields>(e: E, colorOf: ColorOf): CalendarItem<E> {
  const start = !e.allDay ? clockOf(e.startAt) : null;
  return {
    type: "event",
    id: e.id,
    date: e.startAt.slice(0, 10),
    start,
    end: start === null ? null : clockOf(e.endAt),
    title: e.title,
    color: courseColor(e.courseId, colorOf, EVENT_COLOR),
    ref: e,
    done: false,
  };
}

export function assignmentItem<A extends AssignmentFields>(a: A & { dueDate: string }, colorOf: ColorOf): CalendarItem<A> {
  return {
    type: "assignment",
    id: a.id,
    date: a.dueDate.slice(0, 10),
    start: a.dueTime ? timeToMinutes(a.dueTime) : null,
    end: null,
    title: a.title,
    color: courseColor(a.courseId, colorOf, ASSIGNMENT_COLOR),
    ref: a,
    done: a.status === "done",
  };
}

export function sessionItem<S extends SessionFields>(s: S & { plannedDate: string }, colorOf: ColorOf): CalendarItem<S> {
  const start = s.plannedStart ? timeToMinutes(s.plannedStart) : null;
  return {
    type: "session",
    id: s.id,
    date: s.plannedDate,
    start,
    end: start === null ? null : start + (s.plannedMinutes ?? DEFAULT_SESSION_MINUTES),
    title: s.title,
    color: courseColor(s.courseId, colorOf, SESSION_COLOR),
    ref: s,
    done: s.status === "done",
  };
}

export interface CalendarSources {
  events?: readonly EventFields[];
  assignments?: readonly AssignmentFields[];
  sessions?: readonly SessionFields[];
}

export function buildCalendarItems({ events = [], assignments = [], sessions = [] }: CalendarSources, colorOf: ColorOf): CalendarItem[] {
  const items: CalendarItem[] = [];
  for (const e of events) items.push(eventItem(e, colorOf));
  for (const a of assignments) if (a.dueDate) items.push(assignmentItem(a as AssignmentFields & { dueDate: string }, colorOf));
  // A skipped session is no longer planned: on the calendar it would read as still to do.
  for (const s of sessions) if (s.plannedDate && s.status !== "skipped") items.push(sessionItem(s as SessionFields & { plannedDate: string }, colorOf));
  return sortItems(items);
}

/** The items by date, each day's list in calendar order. */
export function itemsByDay<T extends CalendarItem>(items: readonly T[]): Map<string, T[]> {
  const byDay = new Map<string, T[]>();
  for (const item of sortItems(items)) {
    const list = byDay.get(item.date);
    if (list) list.push(item);
    else byDay.set(item.date, [item]);
  }
  return byDay;
}

/** Done work: a finished assignment or study session (events are never done). */
export function isDoneItem(item: CalendarItem): boolean {
  if (item.done !== undefined) return item.done;
  const status = (item.ref as { status?: unknown } | null)?.status;
  return item.type !== "event" && status === "done";
}

/**
 * The order of one month cell's pills: what is still open first, then what is done, each in the
 * day's order. A cell shows only its first few pills, and those are the ones still to act on.
 */
export function monthCellOrder<T extends CalendarItem>(dayItems: readonly T[]): T[] {
  return [...dayItems.filter((i) => !isDoneItem(i)), ...dayItems.filter((i) => isDoneItem(i))];
}
