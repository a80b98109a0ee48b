// The grade pages read only the fields the grade math uses, and the Grades and Insights pages only
// the work they show: on one fixture of the edge cases, every figure from those reads is exactly the
// figure from every whole assignment.
import { expect, it } from "vitest";
import { withFixtureDatabase } from "../../test/fixtureDatabase";
import { listAllCategories, listAssignments, listCourses, listGradedAssignments, type GradedAssignment } from "../../data/entities";
import { deadlineFacts, insightsRange, type RangeWeeks } from "../../engines/insights/insightsRange";
import { summarizeCourses } from "./courseSummaries";

withFixtureDatabase(() => FIXTURE);

const TODAY = "2026-03-10";

/**
 * Courses: 1 and 2 in use (2 counting ungraded work as zero), 3 archived, 4 deleted. Graded,
 * ungraded, excluded, extra-credit and dropped-lowest work; work due on the same day at different
 * times and priorities; undated work; work of no course and of the archived course inside and
 * outside the Insights ranges and after today; a deleted assignment; long notes.
 */
const FIXTURE = `
  INSERT INTO courses (id, name, archived, deleted_at, ungraded_policy) VALUES (1, 'Now', 0, NULL, 'exclude'), (2, 'Also now', 0, NULL, 'zero'), (3, 'Past', 1, NULL, 'exclude'), (4, 'Gone', 0, '2026-01-01T00:00:00Z', 'exclude');
  INSERT INTO grade_categories (id, course_id, name, weight, drop_lowest) VALUES (1, 1, 'Exams', 60, 0), (2, 1, 'Labs', 40, 1), (3, 3, 'All', 100, 0);
  INSERT INTO assignments (id, course_id, category_id, title, kind, due_date, due_time, priority, status, points_earned, points_possible, extra_credit, excluded, notes) VALUES
    (1, 1, 1, 'Midterm', 'exam', '2026-03-01', '09:00', 1, 'done', 80, 100, 0, 0, 'long notes long notes'),
    (2, 1, 2, 'Lab 1', 'lab', '2026-03-03', NULL, 1, 'done', 8, 10, 0, 0, ''),
    (3, 1, 2, 'Lab 2', 'lab', '2026-03-03', '14:00', 2, 'done', 4, 10, 0, 0, ''),
    (4, 1, 2, 'Lab 3', 'lab', '2026-03-03', '14:00', 3, 'done', 10, 10, 0, 0, ''),
    (5, 1, 1, 'Final', 'exam', '2026-03-20', NULL, 1, 'in_progress', NULL, 100, 0, 0, ''),
    (6, 2, NULL, 'Essay', 'assignment', '2026-03-05', NULL, 1, 'done', 9, 10, 1, 0, ''),
    (7, 2, NULL, 'Quiz', 'quiz', '2026-02-01', NULL, 1, 'todo', NULL, 10, 0, 0, ''),
    (8, 2, NULL, 'Dropped', 'quiz', '2026-03-02', NULL, 1, 'done', 1, 10, 0, 1, ''),
    (9, 2, NULL, 'Undated', 'reading', NULL, NULL, 1, 'done', 5, 5, 0, 0, ''),
    (10, 3, 3, 'Old exam', 'exam', '2025-12-01', NULL, 1, 'done', 70, 100, 0, 0, ''),
    (11, 3, 3, 'Old lab', 'lab', '2025-12-15', NULL, 1, 'done', 50, 50, 0, 0, ''),
    (12, 3, 3, 'Never handed in', 'assignment', '2025-12-16', NULL, 1, 'todo', NULL, NULL, 0, 0, ''),
    (13, 3, NULL, 'Still going', 'project', '2026-03-10', NULL, 1, 'in_progress', NULL, NULL, 0, 0, ''),
    (14, 3, 3, 'Long ago', 'exam', '2024-05-01', NULL, 1, 'done', 60, 100, 0, 0, ''),
    (15, NULL, NULL, 'Errand done', 'task', '2026-03-09', NULL, 1, 'done', NULL, NULL, 0, 0, ''),
    (16, NULL, NULL, 'Errand', 'task', '2026-03-11', NULL, 1, 'todo', NULL, NULL, 0, 0, ''),
    (17, NULL, NULL, 'Old errand', 'task', '2025-01-10', NULL, 1, 'done', NULL, NULL, 0, 0, ''),
    (18, NULL, NULL, 'Undated errand', 'task', NULL, NULL, 1, 'todo', NULL, NULL, 0, 0, ''),
    (19, 4, NULL, 'Of a gone course', 'exam', '2026-03-05', NULL, 1, 'done', 5, 10, 0, 0, '');
  INSERT INTO assignments (id, course_id, title, due_date, status, deleted_at) VALUES (20, 1, 'Deleted', '2026-03-04', 'done', '2026-03-09T00:00:00Z');
`;

const gradedFields = (a: GradedAssignment): GradedAssignment => ({
  id: a.id,
  courseId: a.courseId,
  categoryId: a.categoryId,
  title: a.title,
  status: a.status,
  dueDate: a.dueDate,
  pointsEarned: a.pointsEarned,
  pointsPossible: a.pointsPossible,
  extraCredit: a.extraCredit,
  excluded: a.excluded,
});

async function coursesAndCategories() {
  const [courses, categories] = await Promise.all([listCourses({ includeArchived: true }), listAllCategories()]);
  return { courses, active: courses.filter((c) => !c.archived), categories };
}

it("reads every live assignment's graded fields in the order of the whole read", async () => {
  const all = await listAssignments();
  expect(await listGradedAssignments()).toEqual(all.map(gradedFields));
});

it("shows the same course summaries on the Courses page, archived courses too, as from every whole assignment", async () => {
  const { courses, categories } = await coursesAndCategories();
  expect(courses.some((c) => c.archived)).toBe(true);
  const whole = summarizeCourses(courses, await listAssignments(), categories, TODAY);
  expect(summarizeCourses(courses, await listGradedAssignments(), categories, TODAY)).toEqual(whole);
});

it("shows the same grades of the courses in use from their work alone", async () => {
  const { active, categories } = await coursesAndCategories();
  const read = await listGradedAssignments({ currentOnly: true });
  expect(read.map((a) => a.id)).toEqual([7, 1, 8, 4, 3, 2, 6, 5, 9]);
  expect(summarizeCourses(active, read, categories, TODAY)).toEqual(summarizeCourses(active, await listAssignments(), categories, TODAY));
});

it.each([4, 12] as RangeWeeks[])("shows the same Insights deadlines and grades over %i weeks", async (weeks) => {
  const { active, categories } = await coursesAndCategories();
  const range = insightsRange(TODAY, weeks);
  const all = await listAssignments();
  const read = await listGradedAssignments({ currentOnly: true, orDueIn: { from: range.first, to: range.last } });
  expect(deadlineFacts(read, range)).toEqual(deadlineFacts(all, range));
  expect(summarizeCourses(active, read, categories, TODAY)).toEqual(summarizeCourses(active, all, categories, TODAY));
});

it("leaves out only archived and courseless work due outside the range (the future too)", async () => {
  const range = insightsRange(TODAY, 12);
  const read = await listGradedAssignments({ currentOnly: true, orDueIn: { from: range.first, to: range.last } });
  const left = (await listAssignments()).map((a) => a.id).filter((id) => !read.some((a) => a.id === id));
  expect(left.sort((a, b) => a - b)).toEqual([10, 11, 12, 14, 16, 17, 18]);
});
