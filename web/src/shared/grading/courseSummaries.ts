// Every course's grade and work counts, from the graded fields of the live assignments and the
// categories, read at once.
import { useMemo } from "react";
import { useQuery } from "../../data";
import type { GradedAssignment, GradeCategory } from "../../data/entities";
import { courseGrades, type GradedCourse, type GradeResult } from "../../engines/grading/gradeMath";
import { currentGradingRead, gradingRead } from "./gradingReadAhead";

export interface CourseSummary {
  result: GradeResult;
  open: number;
  done: number;
  total: number;
}

export function summarizeCourses<C extends GradedCourse & { id: number }>(
  courses: readonly C[],
  assignments: readonly GradedAssignment[],
  categories: readonly GradeCategory[],
  today: string,
): Map<number, CourseSummary> {
  const work = new Map<number, GradedAssignment[]>();
  for (const a of assignments) {
    if (a.courseId === null) continue;
    const list = work.get(a.courseId) ?? [];
    list.push(a);
    work.set(a.courseId, list);
  }
  const cats = new Map<number, GradeCategory[]>();
  for (const c of categories) {
    const list = cats.get(c.courseId) ?? [];
    list.push(c);
    cats.set(c.courseId, list);
  }
  const out = new Map<number, CourseSummary>();
  for (const course of courses) {
    const own = work.get(course.id) ?? [];
    const done = own.filter((a) => a.status === "done").length;
    out.set(course.id, {
      result: courseGrades(course, cats.get(course.id) ?? [], own, today),
      open: own.length - done,
      done,
      total: own.length,
    });
  }
  return out;
}

/**
 * The live assignments' graded fields and all categories, re-read when any of them or the courses change; the
 * read a move to the page started ahead (`readGradingAhead`) is the mount's own. With
 * `currentOnly`, the work of the archived courses is not read: for pages that show only the
 * courses in use.
 */
export function useGradingData(currentOnly = false) {
  const read = currentOnly ? currentGradingRead : gradingRead;
  return useQuery(read.keys, read.read(), [currentOnly], read.useTaken());
}

/**
 * `currentOnly` says only the courses not archived are shown, so the rest need not be read. While a
 * read of everything follows one of the courses in use only, the summaries are null (loading)
 * rather than figures of archived courses worked out without their work.
 */
export function useCourseSummaries<C extends GradedCourse & { id: number }>(courses: readonly C[], today: string, currentOnly = false) {
  const query = useGradingData(currentOnly);
  const data = query.data && (currentOnly || !query.data.currentOnly) ? query.data : undefined;
  const summaries = useMemo(
    () => (data ? summarizeCourses(courses, data.assignments, data.categories, today) : null),
    [courses, data, today],
  );
  return { ...query, summaries };
}
