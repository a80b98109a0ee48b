// Rescheduling a calendar item by dropping it on a day (and, in the week view, a time).
import { addDays, daysBetween, minutesToTime, timeToMinutes } from "../../lib/dates";
import { updateAssignment, updateEvent, updateStudySession, type CalendarEvent } from "../../data/entities";
import type { CalendarItem } from "./items";

/** An event without an end keeps an hour when it is dropped on a time. */
export const DEFAULT_EVENT_LENGTH = 60;

function shiftMoment(at: string, days: number): string {
  return addDays(at.slice(0, 10), days) + at.slice(10);
}

/**
 * The event's new start and end: both move by the days between its old and new date; a date-only
 * value stays date-only; a timed event dropped on a time starts there and keeps its length.
 */
export function eventMove(event: Pick<CalendarEvent, "startAt" | "endAt" | "allDay">, date: string, minutes: number | null): { startAt: string; endAt: string | null } {
  const shift = daysBetween(event.startAt.slice(0, 10), date);
  let startAt = shiftMoment(event.startAt, shift);
  let endAt = event.endAt ? shiftMoment(event.endAt, shift) : null;
  const timed = !event.allDay && event.startAt.length >= 16;
  if (minutes !== null && timed) {
    const oldStart = timeToMinutes(event.startAt.slice(11, 16));
    const length =
      event.endAt && event.endAt.length >= 16
        ? timeToMinutes(event.endAt.slice(11, 16)) + daysBetween(event.startAt.slice(0, 10), event.endAt.slice(0, 10)) * 1440 - oldStart
        : DEFAULT_EVENT_LENGTH;
    startAt = `${date}T${minutesToTime(minutes)}`;
    const endTotal = minutes + length;
    endAt = `${addDays(date, Math.floor(endTotal / 1440))}T${minutesToTime(endTotal % 1440)}`;
  }
  return { startAt, endAt };
}

export async function moveCalendarItem(item: CalendarItem, date: string, minutes: number | null): Promise<void> {
  switch (item.type) {
    case "assignment":
      await updateAssignment(item.id, minutes === null ? { dueDate: date } : { dueDate: date, dueTime: minutesToTime(minutes) });
      return;
    case "session":
      await updateStudySession(item.id, minutes === null ? { plannedDate: date } : { plannedDate: date, plannedStart: minutesToTime(minutes) });
      return;
    case "event":
      await updateEvent(item.id, eventMove(item.ref as CalendarEvent, date, minutes));
      return;
  }
}
