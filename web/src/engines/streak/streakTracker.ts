// The daily streak: consecutive days of enough study, with savers that cover a missed day. Pure:
// the per-day figures, today and the thresholds come in as arguments; nothing about it is stored.
import { addDays, dayNumber, fromDayNumber } from "../../lib/dates";

/** Local date "YYYY-MM-DD" → amount on that day (minutes, or reviews); a missing day is 0. */
export type DayCounts = Readonly<Record<string, number>>;

export interface StreakThresholds {
  /** Study minutes that make a day count. */
  minMinutes: number;
  /** Flashcard reviews that make a day count. */
  minCards: number;
}

export type DayStatus = "done" | "saved" | "missed" | "pending" | "none";

export const DAY_STATUS_LABELS: Readonly<Record<DayStatus, string>> = {
  done: "Done",
  saved: "Covered by a streak saver",
  missed: "Missed",
  pending: "Today",
  none: "—",
};

export interface StreakDay {
  date: string;
  status: DayStatus;
}

export interface StreakResult {
  current: number;
  best: number;
  savers: number;
  todayDone: boolean;
  /** The last seven days, oldest first. */
  week: StreakDay[];
  /** Days until the next saver, or null when none is being earned. */
  nextSaverIn: number | null;
}

/** Counting days in a row that earn a saver. */
export const DAYS_PER_SAVER = 7;
export const MAX_SAVERS = 2;
/** How far back the streak looks, in days before today. */
export const STREAK_WINDOW_DAYS = 400;

export function dayCounts(date: string, minutes: DayCounts, reviews: DayCounts, t: StreakThresholds): boolean {
  return (minutes[date] ?? 0) >= t.minMinutes || (reviews[date] ?? 0) >= t.minCards;
}

export function streakTracker(minutes: DayCounts, reviews: DayCounts, today: string, t: StreakThresholds): StreakResult {
  const counts = (date: string) => dayCounts(date, minutes, reviews, t);
  const last = dayNumber(today);
  // Each date is parsed once: the streak is worked out as its page's read answers, and a year of
  // days parsed several times over each was a good part of that.
  let first: string | null = null;
  let firstDay = Infinity;
  for (const date of new Set([...Object.keys(minutes), ...Object.keys(reviews)])) {
    const day = dayNumber(date);
    if (day <= last && day < firstDay && counts(date)) {
      first = date;
      firstDay = day;
    }
  }

  const statuses = new Map<string, DayStatus>();
  let current = 0;
  let best = 0;
  let savers = 0;
  let run = 0;
  if (first !== null) {
    for (let day = firstDay, date = first; day <= last; date = fromDayNumber(++day)) {
      if (counts(date)) {
        current += 1;
        run += 1;
        if (run === DAYS_PER_SAVER) {
          // A seventh day while holding two still starts a new run towards the next saver.
          run = 0;
          if (savers < MAX_SAVERS) savers += 1;
        }
        best = Math.max(best, current);
        statuses.set(date, "done");
      } else if (date === today) {
        statuses.set(date, "pending");
      } else if (current > 0 && savers > 0) {
        // A covered day neither extends nor breaks the run.
        savers -= 1;
        statuses.set(date, "saved");
      } else {
        current = 0;
        run = 0;
        statuses.set(date, "missed");
      }
    }
  }

  const week: StreakDay[] = [];
  for (let i = 6; i >= 0; i--) {
    const date = addDays(today, -i);
    week.push({ date, status: statuses.get(date) ?? (i === 0 ? "pending" : "none") });
  }
  return {
    current,
    best,
    savers,
    todayDone: counts(today),
    week,
    nextSaverIn: savers === MAX_SAVERS || current === 0 ? null : DAYS_PER_SAVER - run,
  };
}
