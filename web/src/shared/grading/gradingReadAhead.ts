// Every live assignment and category, the read behind each course's grade and work counts. A move
// to the Courses page starts it at the click, ahead of the page's render (app/pages): on a first
// visit the page's script is still to load then, and its read would otherwise start only after
// the chunk has arrived and the page has rendered its loading state, one wait after the other.
import { aheadRead } from "../../data";
import { listAllCategories, listAssignments } from "../../data/entities";

export const gradingRead = aheadRead("grading", ["assignments", "grade_categories", "courses"], () => async () => {
  const [assignments, categories] = await Promise.all([listAssignments(), listAllCategories()]);
  return { assignments, categories };
});

export const readGradingAhead = () => gradingRead.start();
