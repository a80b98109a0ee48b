// Every live assignment and category, the read behind each course's grade and work counts. A move
// to the Courses page starts it at the click, ahead of the page's render (app/pages): on a first
// visit the page's script is still to load then, and its read would otherwise start only after
// the chunk has arrived and the page has rendered its loading state, one wait after the other.
import { aheadRead } from "../../data";
import { listAllCategories, listGradedAssignments, type GradedScope } from "../../data/entities";

const GRADING_KEYS = ["assignments", "grade_categories", "courses"] as const;

const readGrading = (scope: GradedScope) => async () => {
  const [assignments, categories] = await Promise.all([listGradedAssignments(scope), listAllCategories()]);
  return { assignments, categories };
};

export const gradingRead = aheadRead("grading", GRADING_KEYS, () => readGrading({}));

/** The same for the courses in use only (the Grades page shows no archived course's grade). */
export const currentGradingRead = aheadRead("grading-current", GRADING_KEYS, () => readGrading({ currentOnly: true }));

export const readGradingAhead = () => gradingRead.start();
