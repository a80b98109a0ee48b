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

/** A drop on the week's all-day row: the item lands on the day without a time. */
export const UNTIMED = "untimed";

/**
 * Where on its new day a dropped item lands: at a time (minutes after midnight), at the time it
 * had (null: the month grid), or without a time (`UNTIMED`).
 */
export type DropTime = number | null | typeof UNTIMED;

/** An event without a time is an all-day one: on the day, with no end (as the editor stores it). */
function untimedEvent(event: Pick<CalendarEvent, "startAt" | "endAt" | "allDay">, date: string) {
  if (event.allDay || event.startAt.length < 16) return eventMove(event, date, null);
  return { startAt: date, endAt: null, allDay: true };
}

/**
 * Whether the drop changes the item: a drop on its own day that keeps its time, or leaves an
 * untimed item untimed, writes nothing (and so re-arms no reminder).
 */
export function dropChanges(item: CalendarItem, date: string, time: DropTime): boolean {
  if (item.date !== date) return true;
  if (time === null) return false;
  return time === UNTIMED ? item.start !== null : item.start !== time;
}

export async function moveCalendarItem(item: CalendarItem, date: string, time: DropTime): Promise<void> {
  switch (item.type) {
    case "assignment":
      await updateAssignment(
        item.id,
        time === null ? { dueDate: date } : { dueDate: date, dueTime: time === UNTIMED ? null : minutesToTime(time) },
      );
      return;
    case "session":
      await updateStudySession(
        item.id,
        time === null ? { plannedDate: date } : { plannedDate: date, plannedStart: time === UNTIMED ? null : minutesToTime(time) },
      );
      return;
    case "event": {
      const event = item.ref as CalendarEvent;
      await updateEvent(item.id, time === UNTIMED ? untimedEvent(event, date) : eventMove(event, date, time));
      return;
    }
  }
}
