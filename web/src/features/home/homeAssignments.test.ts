// Home reads the open work and the assignments of the courses in use, not every assignment ever:
// on one fixture of the edge cases its figures from that read are exactly those from all of them.
import { expect, it } from "vitest";
import { withFixtureDatabase } from "../../test/fixtureDatabase";
import { listAllCategories, listAssignments, listCourses, listStudyTopics } from "../../data/entities";
import { homeDerive, nextDueByCourse } from "../../engines/home/homeDerive";
import { DEFAULT_SETTINGS } from "../../settings/defaults";
import { summarizeCourses } from "../../shared/grading/courseSummaries";

withFixtureDatabase(() => FIXTURE);

const TODAY = "2026-03-10";

/**
 * Courses: 1 and 2 in use, 3 archived, 4 deleted. Graded, ungraded, excluded and extra-credit work
 * done in each; work still open or in progress in the archived course, overdue and ahead; work
 * without a course, done and open; a deleted assignment; topics on finished work of the archived
 * course and on open work.
 */
const FIXTURE = `
  INSERT INTO courses (id, name, archived, deleted_at) VALUES (1, 'Now', 0, NULL), (2, 'Also now', 0, NULL), (3, 'Past', 1, NULL), (4, 'Gone', 0, '2026-01-01T00:00:00Z');
  INSERT INTO grade_categories (id, course_id, name, weight) VALUES (1, 1, 'Exams', 60), (2, 1, 'Labs', 40), (3, 3, 'All', 100);
  INSERT INTO assignments (id, course_id, category_id, title, kind, due_date, due_time, status, points_earned, points_possible, extra_credit, excluded, estimated_minutes) VALUES
    (1, 1, 1, 'Midterm', 'exam', '2026-03-01', '09:00', 'done', 80, 100, 0, 0, NULL),
    (2, 1, 2, 'Lab 1', 'lab', '2026-03-03', NULL, 'done', NULL, NULL, 0, 0, NULL),
    (3, 1, 2, 'Lab 2', 'lab', '2026-03-10', '14:00', 'todo', NULL, NULL, 0, 0, 90),
    (4, 1, 1, 'Final', 'exam', '2026-03-20', NULL, 'in_progress', NULL, NULL, 0, 0, 240),
    (5, 2, NULL, 'Essay', 'assignment', '2026-03-05', NULL, 'done', 9, 10, 1, 0, NULL),
    (6, 2, NULL, 'Quiz', 'quiz', '2026-03-08', NULL, 'todo', NULL, NULL, 0, 0, NULL),
    (7, 2, NULL, 'Dropped', 'quiz', '2026-03-02', NULL, 'done', 1, 10, 0, 1, NULL),
    (8, 3, 3, 'Old exam', 'exam', '2025-12-01', NULL, 'done', 70, 100, 0, 0, NULL),
    (9, 3, 3, 'Old lab', 'lab', '2025-11-20', NULL, 'done', 50, 50, 0, 0, NULL),
    (10, 3, 3, 'Never handed in', 'assignment', '2025-12-05', NULL, 'todo', NULL, NULL, 0, 0, 60),
    (11, 3, NULL, 'Still going', 'project', '2026-03-12', NULL, 'in_progress', NULL, NULL, 0, 0, 120),
    (12, NULL, NULL, 'Errand done', 'task', '2026-03-09', NULL, 'done', NULL, NULL, 0, 0, NULL),
    (13, NULL, NULL, 'Errand', 'task', '2026-03-11', NULL, 'todo', NULL, NULL, 0, 0, 30),
    (14, NULL, NULL, 'Undated', 'reading', NULL, NULL, 'todo', NULL, NULL, 0, 0, NULL),
    (15, 4, NULL, 'Of a gone course', 'exam', '2026-03-12', NULL, 'todo', NULL, NULL, 0, 0, NULL);
  INSERT INTO assignments (id, course_id, title, due_date, status, deleted_at) VALUES (16, 1, 'Deleted', '2026-03-11', 'todo', '2026-03-09T00:00:00Z');
  INSERT INTO study_topics (id, course_id, assignment_id, name) VALUES (1, 3, 8, 'Old exam topic'), (2, 1, 4, 'Final topic'), (3, 1, NULL, 'Review');
`;

async function homeFigures(assignments: Awaited<ReturnType<typeof listAssignments>>) {
  const [courses, categories, topics] = await Promise.all([listCourses(), listAllCategories(), listStudyTopics()]);
  const active = courses.filter((c) => !c.archived);
  return {
    derived: homeDerive({
      assignments,
      sessions: [],
      topics,
      minutesByDay: {},
      availability: DEFAULT_SETTINGS.planner,
      today: TODAY,
      nowMinutes: 8 * 60,
    }),
    summaries: [...summarizeCourses(active, assignments, categories, TODAY)],
    next: [...nextDueByCourse(assignments, TODAY)],
  };
}

it("shows the same figures from the open work and the courses in use as from every assignment", async () => {
  const all = await listAssignments();
  const read = await listAssignments({ openOrCurrent: true });
  // The read leaves out the finished work of the archived course and the finished work of no course.
  expect(all.map((a) => a.id).filter((id) => !read.some((a) => a.id === id))).toEqual([9, 8, 12]);
  expect(await homeFigures(read)).toEqual(await homeFigures(all));
});
