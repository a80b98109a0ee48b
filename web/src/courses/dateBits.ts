// Local-date arithmetic used by the course and grade engines.
// These mirror the shared date helpers (lib/dates) one for one, so callers can switch to those
// without changing behaviour. Dates are "YYYY-MM-DD" texts; only the first ten characters are read.

const DAY_MS = 86_400_000;

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** Whole days since 1970-01-01, computed as a UTC date so daylight-saving changes never add or lose a day. */
export function dayNumber(date: string): number {
  const y = Number(date.slice(0, 4));
  const m = Number(date.slice(5, 7));
  const d = Number(date.slice(8, 10));
  return Math.round(Date.UTC(y, m - 1, d) / DAY_MS);
}

function fromDayNumber(n: number): string {
  const t = new Date(n * DAY_MS);
  return `${String(t.getUTCFullYear()).padStart(4, "0")}-${pad2(t.getUTCMonth() + 1)}-${pad2(t.getUTCDate())}`;
}

export function addDays(date: string, n: number): string {
  return fromDayNumber(dayNumber(date) + n);
}

export function daysBetween(a: string, b: string): number {
  return Math.round(dayNumber(b) - dayNumber(a));
}

/** 0 = Sunday … 6 = Saturday. */
export function weekdayOf(date: string): number {
  return (((dayNumber(date) + 4) % 7) + 7) % 7;
}

/** The Monday on or before the date. */
export function weekStart(date: string): string {
  return addDays(date, -((weekdayOf(date) + 6) % 7));
}

export function localDateOf(t: Date): string {
  return `${String(t.getFullYear()).padStart(4, "0")}-${pad2(t.getMonth() + 1)}-${pad2(t.getDate())}`;
}

export function parseLocalDate(date: string): Date {
  return new Date(Number(date.slice(0, 4)), Number(date.slice(5, 7)) - 1, Number(date.slice(8, 10)));
}

/** True when the text is a real calendar date (no Feb 30, no month 13). */
export function isValidDate(date: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) return false;
  return fromDayNumber(dayNumber(date)) === date;
}

export function timeToMinutes(time: string): number {
  const [h, m] = time.split(":");
  return Number(h) * 60 + (m === undefined || m === "" ? 0 : Number(m));
}

const shortFormat = new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric" });
const weekdayFormat = new Intl.DateTimeFormat(undefined, { weekday: "long" });
const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit" });

export function shortDate(date: string): string {
  return shortFormat.format(parseLocalDate(date));
}

export function weekdayName(date: string): string {
  return weekdayFormat.format(parseLocalDate(date));
}

/** "HH:MM" as a local clock time; the empty text for a missing time. */
export function clockTime(time: string | null | undefined): string {
  if (!time) return "";
  const minutes = timeToMinutes(time);
  if (!Number.isFinite(minutes)) return "";
  return timeFormat.format(new Date(2000, 0, 1, Math.floor(minutes / 60), minutes % 60));
}

export function relativeDay(date: string, today: string): string {
  const d = daysBetween(today, date);
  if (d === 0) return "Today";
  if (d === 1) return "Tomorrow";
  if (d === -1) return "Yesterday";
  if (d >= 2 && d <= 6) return weekdayName(date);
  return shortDate(date);
}
