// How far away a due moment is, and which heading an assignment falls under.
import { addDays, dateFormats, dayNumber, daysBetween, localDateString, relativeDay, weekStart } from "../../lib/dates";

/** A local date-only text means that day's local midnight; anything else goes through Date. */
function parseMoment(text: string): number {
  const dateOnly = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (dateOnly) return new Date(Number(dateOnly[1]), Number(dateOnly[2]) - 1, Number(dateOnly[3])).getTime();
  return new Date(text).getTime();
}

/** The future counterpart of timeAgo: "in 5 min", "in 3 h", "tomorrow", "in 4 days" or a short date. */
export function timeUntil(time: string, now: Date | number): string {
  const at = parseMoment(time);
  const nowMs = typeof now === "number" ? now : now.getTime();
  if (!Number.isFinite(at) || !Number.isFinite(nowMs)) return "";
  const m = Math.round((at - nowMs) / 60000);
  if (m <= 0) return "now";
  if (m < 60) return `in ${m} min`;
  const h = Math.round(m / 60);
  if (h < 20) return `in ${h} h`;
  // Counted in calendar days so a daylight-saving change cannot shift the boundary by an hour.
  const d = daysBetween(localDateString(new Date(nowMs)), localDateString(new Date(at)));
  // Later today (20 hours or more away, just after midnight) is still hours away, not "tomorrow".
  if (d <= 0) return `in ${h} h`;
  if (d <= 1) return "tomorrow";
  if (d < 7) return `in ${d} days`;
  return dateFormats.short(localDateString(new Date(at)));
}

export type DueTone = "overdue" | "soon" | null;

export interface DueInfo {
  dueDate?: string | null;
  dueTime?: string | null;
  status?: string;
}

export function dueLabel(assignment: DueInfo, today: string): { text: string; tone: DueTone } {
  const date = assignment.dueDate;
  if (!date) return { text: "No due date", tone: null };
  const text = assignment.dueTime ? `${relativeDay(date, today)}, ${dateFormats.time(assignment.dueTime)}` : relativeDay(date, today);
  if (assignment.status === "done") return { text, tone: null };
  const d = daysBetween(today, date);
  if (d < 0) return { text: `Overdue, was due ${dateFormats.short(date)}`, tone: "overdue" };
  if (d <= 2) return { text, tone: "soon" };
  return { text, tone: null };
}

export const ASSIGNMENT_GROUPS = [
  "Overdue",
  "Today",
  "Tomorrow",
  "Later this week",
  "Next week",
  "Later",
  "Earlier",
  "No due date",
] as const;
export type AssignmentGroup = (typeof ASSIGNMENT_GROUPS)[number];

/** The first heading the assignment fits; weeks run Monday to Sunday. */
export function assignmentGroup(assignment: DueInfo, today: string): AssignmentGroup {
  return assignmentGrouper(today)(assignment);
}

/**
 * `assignmentGroup` for one `today`, the week's end worked out once: a term's list is grouped on
 * every render, and reckoning the week from the date again for each of its hundreds of rows took
 * as long as drawing them. A term's work falls on a few dozen dates, so each date's distance from
 * today is reckoned once too (parsing the date for every row was most of the grouping's time).
 */
export function assignmentGrouper(today: string): (assignment: DueInfo) => AssignmentGroup {
  const todayNumber = dayNumber(today);
  const sunday = addDays(weekStart(today), 6);
  const nextSunday = addDays(sunday, 7);
  const daysAway = new Map<string, number>();
  const daysFromToday = (date: string) => {
    let d = daysAway.get(date);
    if (d === undefined) daysAway.set(date, (d = Math.round(dayNumber(date) - todayNumber)));
    return d;
  };
  return (assignment) => {
    const date = assignment.dueDate ? assignment.dueDate.slice(0, 10) : null;
    if (!date) return "No due date";
    const done = assignment.status === "done";
    const d = daysFromToday(date);
    if (!done && d < 0) return "Overdue";
    if (d === 0) return "Today";
    if (d === 1) return "Tomorrow";
    if (d > 1 && date <= sunday) return "Later this week";
    if (date > sunday && date <= nextSunday) return "Next week";
    if (d > 0) return "Later";
    return "Earlier";
  };
}
