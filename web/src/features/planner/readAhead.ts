// The planner's read of a week, which a move to the page starts for the current week at the click,
// ahead of the page's render (app/pages).
import { startReadAhead, useReadAhead } from "../../data";
import { listAssignmentStudy, listAssignments, listStudySessions, listStudyTopics } from "../../data/entities";
import { addDays } from "../../lib/dates";

export const PLANNER_KEYS = ["study_sessions", "assignments", "study_topics", "courses"] as const;
export const DEADLINE_DAYS = 42;
/** The days before and after today whose sessions count as work already given to a deadline. */
export const AROUND_BEFORE = 60;
export const AROUND_AFTER = 120;

export function readPlannerWeek(week: string, today: string) {
  return async () => {
    // The screen shows only the open work due in the coming six weeks, and of the sessions around
    // today only each assignment's sums; the proposal reads all open work and the sessions
    // themselves when it is asked for.
    const [weekSessions, open, topics, study] = await Promise.all([
      listStudySessions(week, addDays(week, 6)),
      listAssignments({ status: "open", from: today, to: addDays(today, DEADLINE_DAYS) }),
      listStudyTopics(),
      listAssignmentStudy(addDays(today, -AROUND_BEFORE), addDays(today, AROUND_AFTER)),
    ]);
    return { weekSessions, open, topics, study };
  };
}

type PlannerWeek = Awaited<ReturnType<ReturnType<typeof readPlannerWeek>>>;

export function readPlannerAhead(week: string, today: string): void {
  startReadAhead("planner", `${week} ${today}`, PLANNER_KEYS, readPlannerWeek(week, today));
}

export const usePlannerWeekAhead = (week: string, today: string) => useReadAhead<PlannerWeek>("planner", `${week} ${today}`);
