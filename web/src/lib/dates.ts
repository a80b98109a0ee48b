// Calendar dates ("YYYY-MM-DD") and clock times ("HH:MM") are plain local texts. Day arithmetic runs on
// day numbers computed as if the date were a UTC date, so a daylight-saving change never adds or loses
// a day.

import { inLocalZone } from "./zoneFormat";

const MS_PER_DAY = 86_400_000;

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

function ymd(date: string): [number, number, number] {
  const text = date.slice(0, 10);
  const [y, m, d] = text.split("-").map((part) => Number(part));
  return [y ?? NaN, m ?? NaN, d ?? NaN];
}

/** A local Date written as "YYYY-MM-DD". */
export function localDateString(date: Date): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** Today's local date. */
export function todayString(now: Date = new Date()): string {
  return localDateString(now);
}

/** The date (its first ten characters) as a local Date at midnight. */
/**
 * The dates the editors accept: YYYY-MM-DD with a four-digit year, a real day of its month. A date
 * field also takes years of five and six digits ("275760-09-13"), which no lookup or sort by text
 * handles (they list as another day).
 */
const DATE_FIELD = /^(\d{4})-(\d{2})-(\d{2})$/;

export const DATE_YEAR_ERROR = "Enter a date with a four-digit year.";

export function isFieldDate(text: string): boolean {
  const m = DATE_FIELD.exec(text);
  if (!m) return false;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const day = new Date(2000, mo - 1, d);
  day.setFullYear(y);
  return day.getFullYear() === y && day.getMonth() === mo - 1 && day.getDate() === d;
}

/** A date field's refusal: none for an empty field or a date the editors accept. */
export function dateFieldError(text: string): string | null {
  return text === "" || isFieldDate(text) ? null : DATE_YEAR_ERROR;
}

export function parseLocalDate(date: string): Date {
  const [y, m, d] = ymd(date);
  return new Date(y, m - 1, d);
}

/** Whole days since 1970-01-01, counted in UTC. */
export function dayNumber(date: string): number {
  const [y, m, d] = ymd(date);
  return Math.floor(Date.UTC(y, m - 1, d) / MS_PER_DAY);
}

/** The date of a day number (`dayNumber`'s inverse). */
export function fromDayNumber(day: number): string {
  const at = new Date(day * MS_PER_DAY);
  return `${String(at.getUTCFullYear()).padStart(4, "0")}-${pad2(at.getUTCMonth() + 1)}-${pad2(at.getUTCDate())}`;
}

export function addDays(date: string, n: number): string {
  return fromDayNumber(dayNumber(date) + n);
}

export function daysBetween(a: string, b: string): number {
  return Math.round(dayNumber(b) - dayNumber(a));
}

/** 0 = Sunday … 6 = Saturday. */
export function weekdayOf(date: string): number {
  // 1970-01-01 was a Thursday.
  return (((dayNumber(date) + 4) % 7) + 7) % 7;
}

/** The Monday on or before the date. */
export function weekStart(date: string): string {
  return addDays(date, -((weekdayOf(date) + 6) % 7));
}

export function monthStart(date: string): string {
  return `${date.slice(0, 7)}-01`;
}

/** The first of the month n months after the date's month. */
export function addMonths(date: string, n: number): string {
  const [y, m] = ymd(date);
  const index = y * 12 + (m - 1) + n;
  const year = Math.floor(index / 12);
  const month = index - year * 12 + 1;
  return `${String(year).padStart(4, "0")}-${pad2(month)}-01`;
}

/** "HH:MM" (or "H:MM", or "H") to minutes after midnight. */
export function timeToMinutes(time: string): number {
  const [h, m] = time.split(":");
  return Number(h) * 60 + (m === undefined || m === "" ? 0 : Number(m));
}

/** Minutes after midnight, rounded and clamped to the day, as "HH:MM". */
export function minutesToTime(minutes: number): string {
  const m = Math.min(1439, Math.max(0, Math.round(minutes)));
  return `${pad2(Math.floor(m / 60))}:${pad2(m % 60)}`;
}

const weekdayFormat = inLocalZone(() => new Intl.DateTimeFormat(undefined, { weekday: "long" }));
const shortFormat = inLocalZone(() => new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric" }));
const longFormat = inLocalZone(() => new Intl.DateTimeFormat(undefined, { weekday: "long", month: "long", day: "numeric" }));
const monthFormat = inLocalZone(() => new Intl.DateTimeFormat(undefined, { month: "long", year: "numeric" }));
const timeFormat = inLocalZone(() => new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit" }));

/**
 * Each text formatted once: a formatter call costs far more than a lookup, and a busy week or month
 * formats the same few dates and times hundreds of times in one render. The formatters are fixed at
 * load, so a text's formatted form never changes.
 */
function remembered(format: (text: string) => string): (text: string) => string {
  const known = new Map<string, string>();
  return (text) => {
    let formatted = known.get(text);
    if (formatted === undefined) {
      formatted = format(text);
      // Dates and times in use are a few hundred; past that the oldest are let go all at once.
      if (known.size >= 2000) known.clear();
      known.set(text, formatted);
    }
    return formatted;
  };
}

const formatTime = remembered((time) => {
  const minutes = timeToMinutes(time);
  if (!Number.isFinite(minutes)) return "";
  const at = new Date(2000, 0, 1, Math.floor(minutes / 60), minutes % 60);
  return timeFormat().format(at);
});

/** Formatters in the user's locale; each takes a date text ("HH:MM" for `time`). */
export const dateFormats = {
  weekday: remembered((date) => weekdayFormat().format(parseLocalDate(date))),
  short: remembered((date) => shortFormat().format(parseLocalDate(date))),
  long: remembered((date) => longFormat().format(parseLocalDate(date))),
  month: remembered((date) => monthFormat().format(parseLocalDate(date))),
  time: (time: string | null | undefined) => (time ? formatTime(time) : ""),
};

export function relativeDay(date: string, today: string = todayString()): string {
  const d = daysBetween(today, date);
  if (d === 0) return "Today";
  if (d === 1) return "Tomorrow";
  if (d === -1) return "Yesterday";
  if (d >= 2 && d <= 6) return dateFormats.weekday(date);
  return dateFormats.short(date);
}

export function formatMinutes(minutes: number): string {
  const total = Math.round(minutes);
  if (total < 60) return `${total} min`;
  const h = Math.floor(total / 60);
  const m = total % 60;
  return m === 0 ? `${h} h` : `${h} h ${m} min`;
}
