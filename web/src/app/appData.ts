// The reads the frame itself needs: the course list and the sidebar's counts.

import { liveCourseFilter } from "../data/rows";
import { select, one } from "../data/queries";
import { todayString } from "../lib/dates";
import type { Course } from "./context";

/** Live courses, archived ones included: archived last, then by their order, code and name. */
export function listAllCourses(): Promise<Course[]> {
  return select<Course>(
    "SELECT * FROM courses WHERE deleted_at IS NULL " +
      "ORDER BY archived, sort_order, code COLLATE NOCASE, name COLLATE NOCASE",
  );
}

/** Open assignments due today or earlier. */
export async function countDueAssignments(today: string = todayString()): Promise<number> {
  const row = await one<{ n: number }>(
    "SELECT COUNT(*) AS n FROM assignments a WHERE a.deleted_at IS NULL AND a.status <> 'done' " +
      `AND a.due_date IS NOT NULL AND a.due_date <= ?1 AND ${liveCourseFilter("a")}`,
    [today],
  );
  return row?.n ?? 0;
}

/** Whether a focus session past its setup is under way. */
export async function hasLiveFocusSession(): Promise<boolean> {
  const row = await one<{ n: number }>(
    "SELECT COUNT(*) AS n FROM focus_sessions WHERE status IN ('running', 'paused', 'break')",
  );
  return (row?.n ?? 0) > 0;
}
