// The Planner page's figures and texts apart from the screen. Pure; minutes are whole minutes.
import { dateFormats, formatMinutes, relativeDay, weekdayOf } from "../../lib/dates";
import { plural } from "../../lib/plural";
import { topicEstimate, type PlannerTopic } from "../../engines/planner/plannerEngine";
import type { Assignment, AssignmentStudy, StudySession } from "../../data/entities";

/** The minutes a session counts for: what was studied when done, what is planned otherwise. */
export function sessionMinutes(s: Pick<StudySession, "status" | "actualMinutes" | "plannedMinutes">): number {
  if (s.status === "skipped") return 0;
  return (s.status === "done" ? s.actualMinutes : s.plannedMinutes) ?? 0;
}

export function plannedTotal(sessions: readonly Pick<StudySession, "status" | "actualMinutes" | "plannedMinutes">[]): number {
  return sessions.reduce((n, s) => n + sessionMinutes(s), 0);
}

export function weekTitle(weekOf: string, currentWeek: string): string {
  return weekOf === currentWeek ? "This week" : `Week of ${dateFormats.short(weekOf)}`;
}

export function weeklyAvailable(minutesByWeekday: readonly number[]): number {
  return minutesByWeekday.reduce((n, m) => n + (m ?? 0), 0);
}

export function plannerSubtitle(minutesByWeekday: readonly number[]): string {
  return `Available ${formatMinutes(weeklyAvailable(minutesByWeekday))} a week. Plans are suggestions — move or change anything.`;
}

const hours = (minutes: number) => `${(minutes / 60).toFixed(1)}h`;

/** "{planned}h / {available}h", each part only when above zero. */
export function dayLoad(planned: number, available: number): string {
  return [planned > 0 ? hours(planned) : null, available > 0 ? hours(available) : null].filter(Boolean).join(" / ");
}

export function availableOn(date: string, minutesByWeekday: readonly number[]): number {
  return minutesByWeekday[weekdayOf(date)] ?? 0;
}

/** The due date as the deadlines list shows it: the relative label, with the date when they differ. */
export function dueLabel(date: string, today: string): string {
  const relative = relativeDay(date, today);
  const short = dateFormats.short(date);
  return relative === short ? short : `${relative}, ${short}`;
}

/** An assignment's estimate: its topics' when it has some, else its own, else a default by kind. */
export function assignmentEstimate(a: Pick<Assignment, "id" | "kind" | "estimatedMinutes">, topics: readonly PlannerTopic[]): number {
  const own = topics.filter((t) => t.assignmentId === a.id);
  if (own.length > 0) return own.reduce((n, t) => n + topicEstimate(t), 0);
  return a.estimatedMinutes ?? (a.kind === "exam" ? 240 : 90);
}

/** The rows grouped by their assignment, so that each deadline row reads only its own. */
export function byAssignment<T extends { assignmentId: number | null }>(rows: readonly T[]): Map<number, T[]> {
  const map = new Map<number, T[]>();
  for (const row of rows) {
    if (row.assignmentId === null) continue;
    const list = map.get(row.assignmentId);
    if (list) list.push(row);
    else map.set(row.assignmentId, [row]);
  }
  return map;
}

/** "{studied} studied, {planned} planned of ~{estimate}" from the assignment's own topics and its study figures (none: nothing yet). */
export function progressLine(
  a: Pick<Assignment, "id" | "kind" | "estimatedMinutes">,
  topics: readonly PlannerTopic[],
  study: Pick<AssignmentStudy, "studiedMinutes" | "plannedMinutes"> | undefined,
): string {
  const studied = study?.studiedMinutes ?? 0;
  const planned = study?.plannedMinutes ?? 0;
  return `${formatMinutes(studied)} studied, ${formatMinutes(planned)} planned of ~${formatMinutes(assignmentEstimate(a, topics))}`;
}

/** The heading of one day's group in the proposal: the relative day, with the date when they differ. */
export function proposalDayHeading(date: string, today: string): string {
  return dueLabel(date, today);
}

const sessionsText = (n: number) => plural(n, "session", "sessions");
const studySessionsText = (n: number) => plural(n, "study session", "study sessions");

/** The proposal dialog's counted texts: the singular for one block, as "Add 1 session". */
export const proposalTexts = {
  description: (n: number, minutes: number) => `${sessionsText(n)}, ${formatMinutes(minutes)} in total. Untick anything you don’t want.`,
  add: (n: number) => `Add ${sessionsText(n)}`,
  replace: (n: number) => ` Replace ${plural(n, "earlier suggested session", "earlier suggested sessions")}`,
  activity: (n: number) => `Planned ${studySessionsText(n)}`,
  added: (n: number) => `Added ${studySessionsText(n)}`,
};
