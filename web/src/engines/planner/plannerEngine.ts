// The study planner: turns open deadlines and exam topics into work targets, then fills the days'
// available minutes with study blocks. Pure: today, the clock and every row come in as arguments.
// Minutes are whole minutes of study; dates are local "YYYY-MM-DD"; times local "HH:MM".
import { addDays, dayNumber, daysBetween, minutesToTime, timeToMinutes, weekdayOf } from "../../lib/dates";

export type TargetKind = "exam" | "assignment" | "review";

export interface PlanTarget {
  key: string;
  title: string;
  courseId: number | null;
  kind: TargetKind;
  dueDate: string;
  minutesNeeded: number;
  priority: number;
  topicId: number | null;
  assignmentId: number | null;
}

/** The `planner` settings section. */
export interface Availability {
  /** Seven minute counts, Sunday first. */
  minutesByWeekday: readonly number[];
  startTime: string;
  sessionMinutes: number;
  breakMinutes: number;
}

export interface PlanRequest {
  targets: readonly PlanTarget[];
  availability: Availability;
  /** Minutes already taken per date. */
  bookedMinutes?: Readonly<Record<string, number>>;
  today: string;
  horizonDays?: number;
  /** Minutes since local midnight; only today's start depends on it. */
  nowMinutes?: number;
}

export interface PlannedBlock {
  targetKey: string;
  title: string;
  courseId: number | null;
  topicId: number | null;
  assignmentId: number | null;
  date: string;
  start: string;
  minutes: number;
}

export interface Shortfall {
  key: string;
  title: string;
  dueDate: string;
  minutesUnscheduled: number;
}

export interface PlanResult {
  sessions: PlannedBlock[];
  shortfalls: Shortfall[];
}

/** The columns of the rows the planner reads (camelCase, as the data layer hands them over). */
export interface PlannerAssignment {
  id: number;
  title: string;
  courseId: number | null;
  kind: string;
  dueDate: string | null;
  priority: number;
  estimatedMinutes: number | null;
  status: string;
}

export interface PlannerTopic {
  id: number;
  courseId: number | null;
  assignmentId: number | null;
  name: string;
  difficulty: number;
  confidence: number;
  estimatedMinutes: number;
}

export interface PlannerSession {
  topicId: number | null;
  assignmentId: number | null;
  status: string;
  plannedMinutes: number | null;
  actualMinutes: number | null;
}

export const DEFAULT_HORIZON_DAYS = 42;
/** A review topic has no deadline: it runs through the whole horizon. */
export const NO_DUE_DATE = "9999-12-31";
export const MIN_BLOCK = 15;
/** The day ends at 23:30. */
export const DAY_END_MINUTES = 1410;
const EPS = 1e-9;
const KIND_FACTOR: Record<TargetKind, number> = { exam: 1.2, review: 0.6, assignment: 1 };
const BASE_MINUTES: Record<string, number> = { exam: 240, quiz: 90, reading: 45 };
const OTHER_BASE_MINUTES = 90;

/** Rounded to the nearest multiple of 5, halves up. */
function roundToFive(minutes: number): number {
  return Math.floor(minutes / 5 + 0.5 + EPS) * 5;
}

/** A topic's minutes: longer when harder or when confidence is low; at least 15. */
export function topicEstimate(topic: Pick<PlannerTopic, "estimatedMinutes" | "difficulty" | "confidence">): number {
  const raw = topic.estimatedMinutes * (1 + (topic.difficulty - 3) * 0.15) * (1 + (3 - topic.confidence) * 0.2);
  return Math.max(MIN_BLOCK, roundToFive(raw));
}

/** The last date on which work may be planned: exam prep ends the day before. */
export function targetDeadline(target: Pick<PlanTarget, "kind" | "dueDate">): string {
  return target.kind === "exam" ? addDays(target.dueDate, -1) : target.dueDate;
}

/** Done sessions count their actual minutes, others their planned ones; skipped ones nothing. */
export function minutesGiven(sessions: readonly PlannerSession[]): number {
  let total = 0;
  for (const s of sessions) {
    if (s.status === "skipped") continue;
    total += (s.status === "done" ? s.actualMinutes : s.plannedMinutes) ?? 0;
  }
  return total;
}

/** The base minutes of an assignment without topics: its estimate, else a default by kind. */
export function assignmentBaseMinutes(a: Pick<PlannerAssignment, "kind" | "estimatedMinutes">): number {
  return a.estimatedMinutes ?? BASE_MINUTES[a.kind] ?? OTHER_BASE_MINUTES;
}

const isExamKind = (kind: string) => kind === "exam" || kind === "quiz";

function pushTo<K, V>(groups: Map<K, V[]>, key: K, value: V): void {
  const group = groups.get(key);
  if (group) group.push(value);
  else groups.set(key, [value]);
}

export function buildPlanTargets(
  assignments: readonly PlannerAssignment[],
  topics: readonly PlannerTopic[],
  sessions: readonly PlannerSession[],
  today: string,
): PlanTarget[] {
  const byId = new Map(assignments.map((a) => [a.id, a]));
  const covered = new Set<number>();
  const targets: PlanTarget[] = [];
  const closed = (a: PlannerAssignment) => a.status === "done" || !a.dueDate || a.dueDate < today;
  // A term's sessions grouped once, rather than searched again for each of its targets.
  const byTopic = new Map<number, PlannerSession[]>();
  const byAssignment = new Map<number, PlannerSession[]>();
  for (const s of sessions) {
    if (s.topicId !== null) pushTo(byTopic, s.topicId, s);
    else if (s.assignmentId !== null) pushTo(byAssignment, s.assignmentId, s);
  }

  for (const topic of topics) {
    const a = topic.assignmentId !== null ? byId.get(topic.assignmentId) : undefined;
    // A topic tied to work that is not among the open rows given (finished, or deleted) has nothing
    // left to prepare for; treating it as open-ended review would plan a done exam again.
    if (topic.assignmentId !== null && !a) continue;
    if (a && closed(a)) continue;
    if (a) covered.add(a.id);
    targets.push({
      key: `topic-${topic.id}`,
      title: topic.name,
      courseId: topic.courseId,
      kind: a ? (isExamKind(a.kind) ? "exam" : "assignment") : "review",
      dueDate: a?.dueDate ?? NO_DUE_DATE,
      priority: a?.priority ?? 0,
      minutesNeeded: topicEstimate(topic) - minutesGiven(byTopic.get(topic.id) ?? []),
      topicId: topic.id,
      assignmentId: a?.id ?? null,
    });
  }

  for (const a of assignments) {
    if (closed(a) || covered.has(a.id) || a.kind === "task") continue;
    const exam = isExamKind(a.kind);
    targets.push({
      key: `assignment-${a.id}`,
      title: exam ? `Prepare: ${a.title}` : a.title,
      courseId: a.courseId,
      kind: exam ? "exam" : "assignment",
      dueDate: a.dueDate!,
      priority: a.priority,
      minutesNeeded: assignmentBaseMinutes(a) - minutesGiven(byAssignment.get(a.id) ?? []),
      topicId: null,
      assignmentId: a.id,
    });
  }

  return targets.filter((t) => t.minutesNeeded >= MIN_BLOCK);
}

/** `date` and `deadline` as day numbers (lib/dates' `dayNumber`): the score runs for every open target in every block. */
function score(need: number, date: number, deadline: number, target: PlanTarget): number {
  return (need / (deadline - date + 1)) * (1 + target.priority * 0.25) * KIND_FACTOR[target.kind];
}

export function schedulePlan(request: PlanRequest): PlanResult {
  const { targets, availability, today } = request;
  const booked = request.bookedMinutes ?? {};
  const horizon = request.horizonDays ?? DEFAULT_HORIZON_DAYS;
  const need = targets.map((t) => Math.max(0, Math.round(t.minutesNeeded)));
  const deadlines = targets.map(targetDeadline);
  // Parsed once: a full term has a thousand targets, each scored in every block of every day.
  const deadlineDays = deadlines.map(dayNumber);
  const eligible = targets.map((_, i) => i).filter((i) => need[i]! > 0 && deadlines[i]! >= today);
  const cap = Math.max(MIN_BLOCK, availability.sessionMinutes);
  const pause = availability.breakMinutes;

  let lastDay = today;
  for (const i of eligible) if (deadlines[i]! > lastDay) lastDay = deadlines[i]!;
  if (daysBetween(today, lastDay) > horizon) lastDay = addDays(today, horizon);

  // Whether target i's score s beats the winner's so far: an equal score goes to the earlier due date.
  const better = (i: number, s: number, winner: number, best: number) =>
    s > best + EPS || (Math.abs(s - best) < EPS && targets[i]!.dueDate < targets[winner]!.dueDate);

  const sessions: PlannedBlock[] = [];
  for (let date = today; date <= lastDay; date = addDays(date, 1)) {
    const taken = booked[date] ?? 0;
    let capacity = (availability.minutesByWeekday[weekdayOf(date)] ?? 0) - taken;
    let cursor = timeToMinutes(availability.startTime) + (taken > 0 ? taken + pause : 0);
    if (date === today && request.nowMinutes !== undefined) {
      const earliest = Math.ceil((request.nowMinutes + 5) / 15) * 15;
      if (earliest > cursor) cursor = earliest;
    }
    // Every day ends at 23:30, not only today: a late start with generous hours would otherwise
    // pile blocks up at the last minute of the day.
    capacity = Math.min(capacity, DAY_END_MINUTES - cursor);

    const day = dayNumber(date);
    const usedToday = new Set<number>();
    while (capacity >= MIN_BLOCK) {
      // The block goes to the best of the targets not yet studied today, or, when every open target
      // has had its turn, the best of them all. Both are found in one pass over the open targets,
      // each in their order, so the first best wins as it would in a pass over that group alone.
      let fresh: number | null = null;
      let freshBest = 0;
      let any: number | null = null;
      let anyBest = 0;
      for (const i of eligible) {
        if (need[i]! <= 0 || deadlines[i]! < date) continue;
        const s = score(need[i]!, day, deadlineDays[i]!, targets[i]!);
        if (any === null || better(i, s, any, anyBest)) {
          any = i;
          anyBest = s;
        }
        if (usedToday.has(i)) continue;
        if (fresh === null || better(i, s, fresh, freshBest)) {
          fresh = i;
          freshBest = s;
        }
      }
      if (any === null) break;
      const winner = fresh ?? any;

      const left = need[winner]!;
      let block = Math.min(cap, left, capacity);
      const rest = left - block;
      if (rest > 0 && rest < MIN_BLOCK && left <= capacity) block = left;
      if (block < MIN_BLOCK && left >= MIN_BLOCK) break;

      const t = targets[winner]!;
      sessions.push({
        targetKey: t.key,
        title: t.title,
        courseId: t.courseId,
        topicId: t.topicId,
        assignmentId: t.assignmentId,
        date,
        start: minutesToTime(cursor),
        minutes: block,
      });
      need[winner] = left - block;
      usedToday.add(winner);
      capacity -= block + pause;
      cursor += block + pause;
    }
  }

  const shortfalls: Shortfall[] = [];
  targets.forEach((t, i) => {
    if (need[i]! > 0) shortfalls.push({ key: t.key, title: t.title, dueDate: t.dueDate, minutesUnscheduled: need[i]! });
  });
  return { sessions, shortfalls };
}

/**
 * Minutes already taken per date by the planned sessions from today on, each with its break after
 * it. Sessions that a new proposal replaces must be left out by the caller.
 */
export function bookedMinutesOf(
  sessions: readonly (Pick<PlannerSession, "status" | "plannedMinutes"> & { plannedDate: string | null })[],
  today: string,
  breakMinutes: number,
): Record<string, number> {
  const booked: Record<string, number> = {};
  for (const s of sessions) {
    if (s.status !== "planned" || !s.plannedDate || s.plannedDate < today) continue;
    booked[s.plannedDate] = (booked[s.plannedDate] ?? 0) + (s.plannedMinutes ?? 0) + breakMinutes;
  }
  return booked;
}
