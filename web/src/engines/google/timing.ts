// Times and reminders of mirrored events. Starts and ends are local wall-clock texts sent with the
// time zone, so Google places them where the student sees them; all-day reminders are moved to the
// morning because Google counts them back from midnight.
import { addDays } from "../../lib/dates";
import type { EventReminders, EventTime } from "./types";

export const MINUTES_PER_DAY = 1440;
/** Google refuses reminders further ahead than four weeks. */
export const MAX_REMINDER_MINUTES = 40320;
export const MAX_REMINDERS = 5;
/** An all-day reminder fires at 09:00: this many minutes before the following midnight. */
const MORNING_BEFORE_MIDNIGHT = 540;

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** Minutes of a strict "HH:MM" (or "H:MM") clock time, or null when the text is not one. */
export function clockMinutes(time: string | null | undefined): number | null {
  if (typeof time !== "string") return null;
  const match = /^(\d{1,2}):(\d{2})$/.exec(time.trim());
  if (!match) return null;
  const h = Number(match[1]);
  const m = Number(match[2]);
  if (h > 23 || m > 59) return null;
  return h * 60 + m;
}

/** The local date and clock time, moved by offset minutes (across midnight in whole days either way). */
export function timedAt(date: string, minutes: number, offset: number, timeZone: string): EventTime {
  const total = minutes + offset;
  const days = Math.floor(total / MINUTES_PER_DAY);
  const rest = total - days * MINUTES_PER_DAY;
  const day = addDays(date, days);
  return { dateTime: `${day}T${pad2(Math.floor(rest / 60))}:${pad2(rest % 60)}:00`, timeZone };
}

/** An all-day span from the first to the last day; Google's end date is the day after. */
export function allDaySpan(first: string, last: string = first): { start: EventTime; end: EventTime } {
  return { start: { date: first }, end: { date: addDays(last, 1) } };
}

/** The timed span from a local start, lasting minutes. */
export function timedSpan(date: string, start: number, minutes: number, timeZone: string): { start: EventTime; end: EventTime } {
  return { start: timedAt(date, start, 0, timeZone), end: timedAt(date, start, minutes, timeZone) };
}

/** An all-day reminder m minutes ahead becomes 09:00 on the day, at least one day before. */
export function allDayReminder(m: number): number {
  return Math.max(1, Math.round(m / MINUTES_PER_DAY)) * MINUTES_PER_DAY - MORNING_BEFORE_MIDNIGHT;
}

/** Popup reminders: distinct values Google accepts, the earliest first, at most five. */
export function reminders(values: readonly unknown[], allDay: boolean): EventReminders {
  const minutes = values
    .filter((v): v is number => typeof v === "number" && Number.isFinite(v))
    .map((v) => (allDay ? allDayReminder(v) : v))
    .filter((v) => v >= 0 && v <= MAX_REMINDER_MINUTES);
  const distinct = [...new Set(minutes)].sort((a, b) => b - a).slice(0, MAX_REMINDERS);
  return { useDefault: false, overrides: distinct.map((m) => ({ method: "popup", minutes: m })) };
}
