// Every live assignment and category, the read behind each course's grade and work counts, and the
// same for the courses in use only. A move to the Courses page starts the latter (what the page
// shows until archived courses are asked for) at the click, ahead of the page's render (app/pages): on a first
// visit the page's script is still to load then, and its read would otherwise start only after
// the chunk has arrived and the page has rendered its loading state, one wait after the other.
import { aheadRead } from "../../data";
import { listAllCategories, listGradedAssignments, type GradedScope } from "../../data/entities";

const GRADING_KEYS = ["assignments", "grade_categories", "courses"] as const;

const readGrading = (scope: GradedScope) => async () => {
  const [assignments, categories] = await Promise.all([listGradedAssignments(scope), listAllCategories()]);
  // Which work the answer holds, so that a page asking for more does not take it for the whole.
  return { assignments, categories, currentOnly: scope.currentOnly === true };
};

export const gradingRead = aheadRead("grading", GRADING_KEYS, () => readGrading({}));

/** The same for the courses in use only (the Grades page, and Courses while archived ones are hidden). */
export const currentGradingRead = aheadRead("grading-current", GRADING_KEYS, () => readGrading({ currentOnly: true }));

export const readGradingAhead = () => currentGradingRead.start();
