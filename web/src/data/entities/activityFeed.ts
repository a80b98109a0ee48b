// The activity feed: the newest lines that writes added beside their changes.
import { select } from "..";

export interface ActivityRow {
  id: number;
  at: string;
  kind: string;
  entity: string;
  entityId: number | null;
  summary: string;
  courseId: number | null;
}

export function recentActivity(limit: number): Promise<ActivityRow[]> {
  return select<ActivityRow>("SELECT * FROM activity ORDER BY at DESC, id DESC LIMIT ?1", [limit]);
}
