// What Home shows, derived from the rows it reads: the day's counts, what is coming up, the week's
// study and the rhythm of the last weeks, and the planner's suggestions for today. Pure: today and
// the minute of the day come in. Minutes are whole minutes of study; dates are local "YYYY-MM-DD".
import { addDays, weekStart } from "../../lib/dates";
import {
  buildPlanTargets,
  schedulePlan,
  type Availability,
  type PlannedBlock,
  type PlannerAssignment,
  type PlannerSession,
  type PlannerTopic,
} from "../planner/plannerEngine";

export const COMING_UP_LIMIT = 8;
export const SUGGESTION_LIMIT = 3;
export const HOME_HORIZON_DAYS = 21;
export const RHYTHM_DAYS = 28;
export const HEAT_DAYS = 14;

export interface HomeAssignment extends PlannerAssignment {
  dueTime: string | null;
}

export interface HomeSession extends PlannerSession {
  id: number;
  plannedDate: string | null;
  plannedStart: string | null;
}

export interface HomeInput<A extends HomeAssignment, S extends HomeSession> {
  assignments: readonly A[];
  /** Sessions that include today's; only those planned for today are listed. */
  sessions: readonly S[];
  /** What the planner counts as time already given; the sessions themselves when absent. */
  plannerSessions?: readonly PlannerSession[];
  topics: readonly PlannerTopic[];
  /** Day → study minutes; must cover this Monday to Sunday and the 28 days ending today. */
  minutesByDay: Readonly<Record<string, number>>;
  availability: Availability;
  today: string;
  nowMinutes: number;
}

export interface HomeDerived<A, S> {
  overdue: A[];
  upcoming: A[];
  dueToday: A[];
  /** Overdue first, then upcoming, at most 8. */
  comingUp: A[];
  /** Today's sessions that are not skipped. */
  todaySessions: S[];
  /** Today's sessions still planned. */
  stillPlanned: number;
  studiedToday: number;
  /** Monday to Sunday of this week. */
  week: { date: string; minutes: number }[];
  weekTotal: number;
  /** Consecutive study days ending today, or yesterday while today has none yet. */
  run: number;
  /** Days of the last 7 (today and the 6 before) with study. */
  studyDays: number;
  /** The last 14 days, oldest first. */
  rhythm: { date: string; minutes: number }[];
  suggestions: PlannedBlock[];
}

/** Earliest due first; an assignment without a time is due at the end of its day. */
function byDue(a: HomeAssignment & { id: number }, b: HomeAssignment & { id: number }): number {
  const ka = `${a.dueDate ?? ""} ${a.dueTime ?? "23:59"}`;
  const kb = `${b.dueDate ?? ""} ${b.dueTime ?? "23:59"}`;
  return ka < kb ? -1 : ka > kb ? 1 : a.id - b.id;
}

export function homeDerive<A extends HomeAssignment, S extends HomeSession>(input: HomeInput<A, S>): HomeDerived<A, S> {
  const { today, minutesByDay } = input;
  const minutesOn = (date: string) => minutesByDay[date] ?? 0;
  const open = input.assignments.filter((a) => a.status !== "done");
  const weekEnd = addDays(today, 7);
  const overdue = open.filter((a) => a.dueDate !== null && a.dueDate < today).sort(byDue);
  const upcoming = open.filter((a) => a.dueDate !== null && a.dueDate >= today && a.dueDate <= weekEnd).sort(byDue);
  const dueToday = upcoming.filter((a) => a.dueDate === today);

  const plannedToday = input.sessions.filter((s) => s.plannedDate === today);
  const todaySessions = plannedToday.filter((s) => s.status !== "skipped");
  const stillPlanned = plannedToday.filter((s) => s.status === "planned").length;

  const monday = weekStart(today);
  const week = Array.from({ length: 7 }, (_, i) => {
    const date = addDays(monday, i);
    return { date, minutes: minutesOn(date) };
  });

  let run = 0;
  for (let day = minutesOn(today) > 0 ? today : addDays(today, -1), i = 0; i < RHYTHM_DAYS && minutesOn(day) > 0; i++, day = addDays(day, -1)) run++;
  let studyDays = 0;
  for (let i = 0; i < 7; i++) if (minutesOn(addDays(today, -i)) > 0) studyDays++;
  const rhythm = Array.from({ length: HEAT_DAYS }, (_, i) => {
    const date = addDays(today, i - HEAT_DAYS + 1);
    return { date, minutes: minutesOn(date) };
  });

  // Suggestions only fill a day that has nothing left to do: a block still planned means the day
  // already has its plan, while done ones leave room for more.
  const suggestions =
    stillPlanned > 0
      ? []
      : schedulePlan({
          targets: buildPlanTargets(input.assignments, input.topics, input.plannerSessions ?? input.sessions, today),
          availability: input.availability,
          today,
          horizonDays: HOME_HORIZON_DAYS,
          nowMinutes: input.nowMinutes,
        })
          .sessions.filter((b) => b.date === today)
          .slice(0, SUGGESTION_LIMIT);

  return {
    overdue,
    upcoming,
    dueToday,
    comingUp: [...overdue, ...upcoming].slice(0, COMING_UP_LIMIT),
    todaySessions,
    stillPlanned,
    studiedToday: minutesOn(today),
    week,
    weekTotal: week.reduce((sum, d) => sum + d.minutes, 0),
    run,
    studyDays,
    rhythm,
    suggestions,
  };
}

/** Each course's next open assignment due today or later (earliest due date). */
export function nextDueByCourse<A extends HomeAssignment & { id: number }>(assignments: readonly A[], today: string): Map<number, A> {
  const next = new Map<number, A>();
  for (const a of [...assignments].sort(byDue)) {
    if (a.courseId === null || a.status === "done" || a.dueDate === null || a.dueDate < today || next.has(a.courseId)) continue;
    next.set(a.courseId, a);
  }
  return next;
}

/** The flashcard card's estimate: 8 s per due review, 20 s per new card, at least a minute. */
export function flashcardMinutes(due: number, fresh: number): number {
  return Math.max(1, Math.round((due * 8 + fresh * 20) / 60));
}

/** "Studied on {d} of the last 7 days." with the run when it is 2 or more; the empty line without study. */
export function rhythmLine(studyDays: number, run: number): string {
  if (studyDays === 0) return "Your study days will show here as you log time.";
  return `Studied on ${studyDays} of the last 7 days${run >= 2 ? `, ${run} in a row` : ""}.`;
}
