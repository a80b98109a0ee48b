// What "Suggest a plan" proposes: targets from the open work and the sessions around today, fitted
// around the time already booked. Pure, like the engine it calls.
import { bookedMinutesOf, buildPlanTargets, schedulePlan, type Availability, type PlannerAssignment, type PlannerSession, type PlannerTopic, type PlanResult } from "./plannerEngine";

export interface ProposalSession extends PlannerSession {
  id: number;
  plannedDate: string | null;
  source: string;
}

export interface ProposalInput {
  assignments: readonly PlannerAssignment[];
  topics: readonly PlannerTopic[];
  /** The sessions from today − 60 to today + 120. */
  sessions: readonly ProposalSession[];
  availability: Availability;
  today: string;
  nowMinutes: number;
  /** The earlier suggestions are to be deleted when the proposal is added. */
  replace: boolean;
}

export const PROPOSAL_HORIZON_DAYS = 42;

/** Earlier suggestions: the planner's own sessions still planned for today or later. */
export function earlierSuggestions<S extends ProposalSession>(sessions: readonly S[], today: string): S[] {
  return sessions.filter((s) => s.source === "planner" && s.status === "planned" && s.plannedDate !== null && s.plannedDate >= today);
}

/**
 * The proposal. Sessions that are about to be replaced are neither booked time nor minutes already
 * given: counting them and then deleting them would leave their work planned nowhere.
 */
export function proposePlan(input: ProposalInput): PlanResult {
  const replaced = input.replace ? new Set(earlierSuggestions(input.sessions, input.today).map((s) => s.id)) : new Set<number>();
  const kept = replaced.size > 0 ? input.sessions.filter((s) => !replaced.has(s.id)) : input.sessions;
  const targets = buildPlanTargets(input.assignments, input.topics, kept, input.today);
  return schedulePlan({
    targets,
    availability: input.availability,
    bookedMinutes: bookedMinutesOf(kept, input.today, input.availability.breakMinutes),
    today: input.today,
    horizonDays: PROPOSAL_HORIZON_DAYS,
    nowMinutes: input.nowMinutes,
  });
}
