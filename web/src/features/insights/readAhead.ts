// The Insights page's read of a range, which a move to the page starts for its first range (the last
// twelve weeks) at the click, ahead of the page's render (app/pages).
import { aheadRead } from "../../data";
import { listAllCategories, listGradedAssignments, listQuizResults, listStudySessions, topicAccuracy } from "../../data/entities";
import { heatFrom, insightsRange, type RangeWeeks } from "../../engines/insights/insightsRange";

const INSIGHTS_KEYS = ["study_sessions", "assignments", "quiz_attempts", "grade_categories", "courses"] as const;
export const FIRST_RANGE_WEEKS: RangeWeeks = 12;

export const insightsRead = aheadRead("insights", INSIGHTS_KEYS, (today: string, weeks: RangeWeeks) => async () => {
  const range = insightsRange(today, weeks);
  const [sessions, assignments, quizzes, accuracy, categories] = await Promise.all([
    listStudySessions(heatFrom(range) < range.first ? heatFrom(range) : range.first, range.last),
    // The courses in use for their grades, and any work due in the range for its deadline figures.
    listGradedAssignments({ currentOnly: true, orDueIn: { from: range.first, to: range.last } }),
    listQuizResults(),
    topicAccuracy(),
    listAllCategories(),
  ]);
  // The range read, so that a page showing another range does not work its figures from this one.
  return { range, sessions, assignments, quizzes, accuracy, categories };
});

export const readInsightsAhead = (today: string) => insightsRead.start(today, FIRST_RANGE_WEEKS);
