// The study blocks a day's plan suggests when the student planned nothing for that day: the planner
// run from today over the daily plan's week, over targets from the open work and the minutes already
// given. Pure, like the engine it calls.
import {
  buildPlanTargets,
  schedulePlan,
  type Availability,
  type PlannedBlock,
  type PlannerAssignment,
  type PlannerTopic,
} from "./plannerEngine";

/** Today and the seven days the daily plan covers: the planner looks this many days past today. */
export const SUGGESTION_HORIZON_DAYS = 8;

/** A session as the suggestions see it; one without topic and assignment counts towards neither. */
export interface SuggestionSession {
  topicId?: number | null;
  assignmentId?: number | null;
  status: string;
  plannedMinutes: number | null;
  actualMinutes: number | null;
}

export interface SuggestionInput {
  assignments: readonly PlannerAssignment[];
  topics: readonly PlannerTopic[];
  sessions: readonly SuggestionSession[];
  availability: Availability;
  /** Local "YYYY-MM-DD". */
  today: string;
  /** Minutes since local midnight: today's blocks start after the current time. */
  nowMinutes: number;
}

/**
 * The planner's blocks from today over the horizon, in the planner's order (by day, then start).
 * Nothing is booked: a day that shows suggestions is one the student planned nothing for.
 */
export function suggestStudyBlocks(input: SuggestionInput): PlannedBlock[] {
  const sessions = input.sessions.map((s) => ({
    topicId: s.topicId ?? null,
    assignmentId: s.assignmentId ?? null,
    status: s.status,
    plannedMinutes: s.plannedMinutes,
    actualMinutes: s.actualMinutes,
  }));
  const targets = buildPlanTargets(input.assignments, input.topics, sessions, input.today);
  return schedulePlan({
    targets,
    availability: input.availability,
    today: input.today,
    horizonDays: SUGGESTION_HORIZON_DAYS,
    nowMinutes: input.nowMinutes,
  }).sessions;
}
