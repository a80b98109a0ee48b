// The Insights page's read of a range, which a move to the page starts for its first range (the last
// twelve weeks) at the click, ahead of the page's render (app/pages).
import { startReadAhead, useReadAhead } from "../../data";
import { listAllCategories, listAssignments, listQuizResults, listStudySessions, topicAccuracy } from "../../data/entities";
import { heatFrom, insightsRange, type InsightsRange, type RangeWeeks } from "../../engines/insights/insightsRange";

export const INSIGHTS_KEYS = ["study_sessions", "assignments", "quiz_attempts", "grade_categories", "courses"] as const;
export const FIRST_RANGE_WEEKS: RangeWeeks = 12;

export function readInsights(range: InsightsRange) {
  return async () => {
    const [sessions, assignments, quizzes, accuracy, categories] = await Promise.all([
      listStudySessions(heatFrom(range) < range.first ? heatFrom(range) : range.first, range.last),
      listAssignments(),
      listQuizResults(),
      topicAccuracy(),
      listAllCategories(),
    ]);
    return { sessions, assignments, quizzes, accuracy, categories };
  };
}

type InsightsData = Awaited<ReturnType<ReturnType<typeof readInsights>>>;

const aheadArgs = (today: string, weeks: RangeWeeks) => `${today} ${weeks}`;

export function readInsightsAhead(today: string): void {
  startReadAhead("insights", aheadArgs(today, FIRST_RANGE_WEEKS), INSIGHTS_KEYS, readInsights(insightsRange(today, FIRST_RANGE_WEEKS)));
}

export const useInsightsAhead = (today: string, weeks: RangeWeeks) => useReadAhead<InsightsData>("insights", aheadArgs(today, weeks));
