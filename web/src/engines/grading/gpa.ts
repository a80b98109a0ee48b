// The term grade-point average over the active courses that have a current grade.
import { letterFor, type ScaleRow } from "./scales";

export interface GpaCourse {
  credits: number | null;
  gradeRounding: number;
  archived: number;
  deletedAt?: string | null;
}

export function termGpa<T extends GpaCourse>(
  courses: readonly T[],
  currentOf: (course: T) => number | null,
  scale: readonly ScaleRow[],
): { gpa: number | null; count: number } {
  let points = 0;
  let credits = 0;
  let count = 0;
  for (const course of courses) {
    if (course.archived || course.deletedAt) continue;
    const current = currentOf(course);
    if (current === null) continue;
    count += 1;
    const weight = course.credits ?? 0;
    points += letterFor(current, course.gradeRounding, scale).points * weight;
    credits += weight;
  }
  return { gpa: credits === 0 ? null : points / credits, count };
}
