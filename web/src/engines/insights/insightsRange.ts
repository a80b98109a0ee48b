// The span the Insights page covers and how logged study falls into it. Pure: today comes in; minutes
// are whole minutes of study; dates are local "YYYY-MM-DD".
import { addDays, localDateString, weekStart } from "../../lib/dates";

export type RangeWeeks = 4 | 12;

export interface InsightsRange {
  weeks: RangeWeeks;
  /** The Monday M − 1 weeks before this week's. */
  first: string;
  /** Today. */
  last: string;
  /** The M Mondays, oldest first. */
  mondays: string[];
}

export function insightsRange(today: string, weeks: RangeWeeks): InsightsRange {
  const first = addDays(weekStart(today), -7 * (weeks - 1));
  return { weeks, first, last: today, mondays: Array.from({ length: weeks }, (_, i) => addDays(first, 7 * i)) };
}

export interface LoggedSession {
  courseId: number | null;
  status: string;
  actualMinutes: number | null;
  plannedDate: string | null;
  completedAt: string | null;
}

export interface StudyBuckets {
  total: number;
  /** Monday → course id ("none" for no course) → minutes. */
  byWeek: Map<string, Map<number | "none", number>>;
  byCourse: Map<number | "none", number>;
  byDay: Map<string, number>;
}

/** The local date a session counts on: its planned date, else the local date it was completed, else today. */
export function sessionDay(s: Pick<LoggedSession, "plannedDate" | "completedAt">, today: string): string {
  if (s.plannedDate) return s.plannedDate;
  if (s.completedAt) {
    const at = new Date(s.completedAt);
    if (!Number.isNaN(at.getTime())) return localDateString(at);
  }
  return today;
}

/** The first day of the consistency squares: M × 7 days ending today reach a few days before the first Monday. */
export function heatFrom(range: InsightsRange): string {
  return addDays(range.last, -(range.weeks * 7 - 1));
}

/**
 * Only done sessions with minutes count, each on its day, inside the range; the days also reach back
 * to the first consistency square.
 */
export function bucketSessions(sessions: readonly LoggedSession[], range: InsightsRange): StudyBuckets {
  const dayFrom = heatFrom(range) < range.first ? heatFrom(range) : range.first;
  const byWeek = new Map<string, Map<number | "none", number>>(range.mondays.map((m) => [m, new Map()]));
  const byCourse = new Map<number | "none", number>();
  const byDay = new Map<string, number>();
  let total = 0;
  for (const s of sessions) {
    const minutes = s.actualMinutes ?? 0;
    if (s.status !== "done" || !(minutes > 0)) continue;
    const day = sessionDay(s, range.last);
    if (day < dayFrom || day > range.last) continue;
    byDay.set(day, (byDay.get(day) ?? 0) + minutes);
    if (day < range.first) continue;
    const course = s.courseId ?? "none";
    const week = byWeek.get(weekStart(day))!;
    week.set(course, (week.get(course) ?? 0) + minutes);
    byCourse.set(course, (byCourse.get(course) ?? 0) + minutes);
    total += minutes;
  }
  return { total, byWeek, byCourse, byDay };
}

/** The days of the range's M × 7 days ending today, oldest first. */
export function rangeDays(range: InsightsRange): string[] {
  const from = heatFrom(range);
  return Array.from({ length: range.weeks * 7 }, (_, i) => addDays(from, i));
}

export interface DeadlineFacts {
  due: number;
  completed: number;
  open: number;
  /** Whole percent, or null when nothing was due. */
  rate: number | null;
}

/** Assignments due from the range's first day to today. */
export function deadlineFacts(assignments: readonly { dueDate: string | null; status: string }[], range: InsightsRange): DeadlineFacts {
  const due = assignments.filter((a) => a.dueDate !== null && a.dueDate >= range.first && a.dueDate <= range.last);
  const completed = due.filter((a) => a.status === "done").length;
  return { due: due.length, completed, open: due.length - completed, rate: due.length ? Math.round((completed / due.length) * 100) : null };
}

/** A quiz attempt's score as a percentage; a total of 0 counts as 0 %. */
export function quizPercent(score: number, total: number): number {
  return (score / Math.max(1, total)) * 100;
}
