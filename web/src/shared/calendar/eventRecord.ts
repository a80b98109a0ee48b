// The event editor's form and the row it stores, and weekly series. Weekday toggles are numbered
// Monday 0 … Sunday 6, as the editor shows them; the date functions number Sunday 0.
import { addDays, dateFieldError, minutesToTime, timeToMinutes, weekdayOf } from "../../lib/dates";
import type { CalendarEvent, EventKind, NewEvent } from "../../data/entities";

export interface EventForm {
  title: string;
  kind: EventKind;
  courseId: number | null;
  date: string;
  allDay: boolean;
  start: string;
  end: string;
  location: string;
  notes: string;
  repeat: boolean;
  /** Monday 0 … Sunday 6. */
  days: number[];
  until: string;
}

export const DEFAULT_EVENT_START = "09:30";
export const DEFAULT_EVENT_MINUTES = 50;
export const SERIES_DAYS = 84;
export const MAX_SERIES = 300;
export const ENDS_BEFORE_START = "Ends before it starts.";
export const START_MISSING = "Add a start time.";
export const END_MISSING = "Add an end time.";
export const UNTIL_MISSING = "Choose the last date of the series.";
export const UNTIL_BEFORE_DATE = "The series can’t end before the event’s date.";

/** A time field's value: a browser's time input gives "" when cleared or half typed. */
const CLOCK_TIME = /^([01]\d|2[0-3]):[0-5]\d$/;

/** The weekday of a date, Monday 0 … Sunday 6. */
export function mondayIndex(date: string): number {
  return (weekdayOf(date) + 6) % 7;
}

export function newEventForm(date: string, start?: string): EventForm {
  const from = start ?? DEFAULT_EVENT_START;
  return {
    title: "",
    kind: "class",
    courseId: null,
    date,
    allDay: false,
    start: from,
    end: minutesToTime(timeToMinutes(from) + DEFAULT_EVENT_MINUTES),
    location: "",
    notes: "",
    repeat: false,
    days: [mondayIndex(date)],
    until: addDays(date, SERIES_DAYS),
  };
}

export function formFromEvent(e: CalendarEvent): EventForm {
  const date = e.startAt.slice(0, 10);
  return {
    title: e.title,
    kind: e.kind,
    courseId: e.courseId,
    date,
    allDay: Boolean(e.allDay),
    start: e.startAt.length >= 16 ? e.startAt.slice(11, 16) : "09:00",
    end: e.endAt && e.endAt.length >= 16 ? e.endAt.slice(11, 16) : "10:00",
    location: e.location,
    notes: e.notes,
    repeat: false,
    days: [mondayIndex(date)],
    until: addDays(date, SERIES_DAYS),
  };
}

/**
 * The "Starts" field's refusal, or null. A cleared start would be stored as the date and a bare
 * "T", which no screen can place on the day.
 */
export function startTimeError(form: Pick<EventForm, "allDay" | "start">): string | null {
  if (form.allDay) return null;
  return CLOCK_TIME.test(form.start) ? null : START_MISSING;
}

/** The "Ends" field's refusal, or null; a start that is missing is the "Starts" field's to name. */
export function timeRangeError(form: Pick<EventForm, "allDay" | "start" | "end">): string | null {
  if (form.allDay) return null;
  if (!CLOCK_TIME.test(form.end)) return END_MISSING;
  if (!CLOCK_TIME.test(form.start)) return null;
  return timeToMinutes(form.end) > timeToMinutes(form.start) ? null : ENDS_BEFORE_START;
}

/**
 * The "until" field's refusal, or null. A series that ends before (or without) its first date has
 * no dates, and adding it would quietly store one single event instead.
 */
export function untilError(form: Pick<EventForm, "repeat" | "date" | "until">): string | null {
  if (!form.repeat) return null;
  const typed = dateFieldError(form.until);
  if (typed) return typed;
  if (form.until === "") return UNTIL_MISSING;
  return form.date !== "" && form.until < form.date ? UNTIL_BEFORE_DATE : null;
}

export function isEventFormValid(form: EventForm): boolean {
  return (
    form.title.trim() !== "" &&
    form.date !== "" &&
    dateFieldError(form.date) === null &&
    untilError(form) === null &&
    startTimeError(form) === null &&
    timeRangeError(form) === null
  );
}

/** The stored form of the event on the form's date (or another date of its series). */
export function eventRecord(form: EventForm, date: string = form.date): NewEvent {
  return {
    title: form.title,
    kind: form.kind,
    courseId: form.courseId,
    allDay: form.allDay,
    startAt: form.allDay ? date : `${date}T${form.start}`,
    endAt: form.allDay ? null : `${date}T${form.end}`,
    location: form.location,
    notes: form.notes,
  };
}

/** Every date from `from` through `until` whose weekday (Monday 0) is ticked, at most 300. */
export function weeklyDates(from: string, until: string, days: readonly number[]): string[] {
  const ticked = new Set(days);
  const dates: string[] = [];
  if (ticked.size === 0) return dates;
  for (let d = from; d <= until && dates.length < MAX_SERIES; d = addDays(d, 1)) {
    if (ticked.has(mondayIndex(d))) dates.push(d);
  }
  return dates;
}

/**
 * The form with another date. A series repeats on the event's own weekday: when that day was
 * ticked, the tick moves to the new date's weekday (the other ticked days stay), so changing the
 * date of a weekly event does not leave it repeating on the old day.
 */
export function withEventDate(form: EventForm, date: string): EventForm {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date) || !/^\d{4}-\d{2}-\d{2}$/.test(form.date)) return { ...form, date };
  const before = mondayIndex(form.date);
  const after = mondayIndex(date);
  if (before === after || !form.days.includes(before)) return { ...form, date };
  const days = [...new Set(form.days.map((d) => (d === before ? after : d)))].sort((a, b) => a - b);
  return { ...form, date, days };
}
