// The reads the sidebar needs beyond the app context: its counts.

import { liveCourseFilter } from "../data/rows";
import { one } from "../data/queries";
import { todayString } from "../lib/dates";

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
