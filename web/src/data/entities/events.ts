// Storage operations for calendar events.
import { activityRow, activityText, buildUpdate, liveCourseFilter, ref, select, softDelete, transact, type Statement } from "..";
import { UPDATE_WHITELISTS } from "../rows";
import type { CalendarEvent, EventKind } from "./types";

export const EVENT_FIELDS = UPDATE_WHITELISTS.events;
export type EventPatch = Omit<Partial<Pick<CalendarEvent, (typeof EVENT_FIELDS)[number]>>, "allDay"> & {
  allDay?: number | boolean;
};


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

/** A weekly series: every event its own row, all in one transaction with one activity row. */
export async function insertEventSeries(events: readonly NewEvent[]): Promise<number> {
  const first = events[0];
  if (!first) return 0;
  const title = first.title.trim();
  await transact(
    [
      ...events.map(eventInsert),
      activityRow("created", "events", null, activityText.createdEventSeries(events.length, title), first.courseId ?? null),
    ],
    "events",
  );
  return events.length;
}
