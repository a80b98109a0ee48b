// The one-line quick-add parser: "Lab report BIOL 186 due fri 5pm" → title, course, due date and
// time, kind and priority. Pure: today and the recognisable courses come in as arguments, so the
// landing page's demonstration and the app's dialog parse exactly alike.
import { addDays, weekdayOf } from "../../lib/dates";

// The local-date helpers live beside the parser, so pages can take both from one place.
export * from "../../lib/dates";

/** The kinds a line can name; the same words as the assignment kinds of the data layer. */
export type QuickAddKind = "assignment" | "exam" | "quiz" | "lab" | "reading" | "project" | "task";

export interface QuickAddCourse {
  id: number;
  code: string | null;
}

export interface ParsedQuickAdd {
  title: string;
  courseId: number | null;
  dueDate: string | null;
  dueTime: string | null;
  kind: QuickAddKind;
  priority: 1 | 2 | 3;
}

const WEEKDAY_KEYS = ["sun", "mon", "tue", "wed", "thu", "fri", "sat"];
const MONTH_KEYS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];

// Tried in this order; the first whole-word match decides the kind.
const KIND_RULES: ReadonlyArray<readonly [RegExp, QuickAddKind]> = [
  [/\s(?:final\s+exam|midterm|exam)(?=\s)/i, "exam"],
  [/\squiz(?=\s)/i, "quiz"],
  [/\slab(?=\s)/i, "lab"],
  [/\s(?:read|reading|chapter)(?=\s)/i, "reading"],
  [/\sproject(?=\s)/i, "project"],
];

/** True when the text names a real calendar day (no Feb 30, no month 13). */
function isValidDate(date: string): boolean {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return false;
  const at = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return at.getUTCMonth() === Number(m[2]) - 1 && at.getUTCDate() === Number(m[3]);
}

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/-]/g, "\\$&");
}

/** Replaces the match at its own position with one space; the text keeps its surrounding spaces. */
function cut(text: string, match: RegExpExecArray): string {
  return text.slice(0, match.index) + " " + text.slice(match.index + match[0].length);
}

/**
 * The month and day in today's year, or in the next year when that would lie more than 60 days in
 * the past; null when the month or day is out of range or the month has no such day that year.
 */
export function resolveMonthDay(today: string, month: number, day: number): string | null {
  if (!(month >= 1 && month <= 12) || !(day >= 1 && day <= 31)) return null;
  let year = Number(today.slice(0, 4));
  const inYear = (y: number) => `${String(y).padStart(4, "0")}-${pad2(month)}-${pad2(day)}`;
  // Texts of equal shape compare like the dates they name, even for a day the month lacks.
  if (inYear(year) < addDays(today, -60)) year += 1;
  const date = inYear(year);
  return isValidDate(date) ? date : null;
}

type DateRule = (match: RegExpExecArray, today: string) => string | null;

const DATE_RULES: ReadonlyArray<readonly [RegExp, DateRule]> = [
  [/\s(?:due\s+)?today(?=\s)/i, (_m, today) => today],
  [/\s(?:due\s+)?(?:tomorrow|tmrw|tmr)(?=\s)/i, (_m, today) => addDays(today, 1)],
  [/\s(?:due\s+)?next\s+week(?=\s)/i, (_m, today) => addDays(today, 7)],
  [
    /\s(?:due\s+)?(?:on\s+)?(next\s+)?(sun|mon|tue|wed|thu|fri|sat)[a-z]*(?=\s)/i,
    (m, today) => {
      const weekday = WEEKDAY_KEYS.indexOf(m[2]!.toLowerCase());
      let offset = (weekday - weekdayOf(today) + 7) % 7;
      if (offset === 0) offset = 7;
      if (m[1]) offset += 7;
      return addDays(today, offset);
    },
  ],
  [
    /\s(?:due\s+)?(?:on\s+)?(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?\s+(\d{1,2})(?:st|nd|rd|th)?(?=\s)/i,
    (m, today) => resolveMonthDay(today, MONTH_KEYS.indexOf(m[1]!.toLowerCase()) + 1, Number(m[2])),
  ],
  [
    /\s(?:due\s+)?(?:on\s+)?(\d{1,2})\/(\d{1,2})(?=\s)/i,
    (m, today) => resolveMonthDay(today, Number(m[1]), Number(m[2])),
  ],
  [/\s(?:due\s+)?(\d{4}-\d{2}-\d{2})(?=\s)/i, (m) => m[1]!],
];

function coursePattern(code: string): RegExp {
  const body = code
    .split(/\s+/)
    .map(escapeRegExp)
    .join("\\s*");
  return new RegExp(`\\s(?:for\\s+)?${body}(?=\\s)`, "i");
}

export function quickParse(input: string, courses: readonly QuickAddCourse[], today: string): ParsedQuickAdd {
  let text = ` ${input.trim()} `;

  // 1. Course: longer codes first, so "BIO 2" wins over "BIO".
  let courseId: number | null = null;
  const coded = courses
    .map((c) => ({ id: c.id, code: (c.code ?? "").trim() }))
    .filter((c) => c.code !== "")
    .sort((a, b) => b.code.length - a.code.length);
  for (const course of coded) {
    const match = coursePattern(course.code).exec(text);
    if (match) {
      courseId = course.id;
      text = cut(text, match);
      break;
    }
  }

  // 2. Priority markers, as whole tokens; a run of four or more "!" is dropped without meaning.
  let priority: 1 | 2 | 3 = 1;
  if (/\s(?:!urgent|!!!)(?=\s)/i.test(text)) priority = 3;
  else if (/\s(?:!high|!!)(?=\s)/i.test(text)) priority = 2;
  text = text.replace(/\s!(?:urgent|high|!+)(?=\s)/gi, " ");

  // 3. Time: am/pm first; only when none is written is a 24-hour time looked for.
  let dueTime: string | null = null;
  const ampm = /\s(?:at\s+)?(\d{1,2})(?::(\d{2}))?\s*(am|pm)(?=\s)/i.exec(text);
  if (ampm) {
    let hour = Number(ampm[1]);
    const minute = ampm[2] === undefined ? 0 : Number(ampm[2]);
    const pm = ampm[3]!.toLowerCase() === "pm";
    if (pm && hour < 12) hour += 12;
    if (!pm && hour === 12) hour = 0;
    if (hour <= 23 && minute <= 59) {
      dueTime = `${pad2(hour)}:${pad2(minute)}`;
      text = cut(text, ampm);
    }
  } else {
    const clock = /\s(?:at\s+)?([01]?\d|2[0-3]):([0-5]\d)(?=\s)/.exec(text);
    if (clock) {
      dueTime = `${pad2(Number(clock[1]))}:${clock[2]}`;
      text = cut(text, clock);
    }
  }

  // 4. Date: the first rule that yields a date wins; a month-day that names no real day is still
  // taken out of the title, and the later rules get their turn.
  let dueDate: string | null = null;
  for (const [pattern, resolve] of DATE_RULES) {
    if (dueDate !== null) break;
    const match = pattern.exec(text);
    if (!match) continue;
    const date = resolve(match, today);
    // An ISO date that names no real day is left in the title rather than stored.
    if (date !== null && !isValidDate(date)) continue;
    dueDate = date;
    text = cut(text, match);
  }

  // 5. Kind, from what is left; the kind word stays in the title.
  let kind: QuickAddKind = "assignment";
  for (const [pattern, k] of KIND_RULES) {
    if (pattern.test(text)) {
      kind = k;
      break;
    }
  }

  // 6. Title.
  const title = text
    .replace(/\sdue\s*$/i, " ")
    .replace(/\s+/g, " ")
    .trim();

  return { title, courseId, dueDate, dueTime, kind, priority };
}
