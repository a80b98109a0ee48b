// From what Google should hold and what was last sent to the operations that bring it in step.
import { addDays } from "../../lib/dates";
import { stableHash } from "./hash";
import { WINDOW_BEFORE_DAYS } from "./wantedEvents";
import type { EventOp, SyncedRow, WantedEvent } from "./types";

/**
 * Creates, updates and deletes, wanted events first in their order. A stored row of an item that
 * is no longer wanted is deleted unless it is past history: anything older than the window, and a
 * daily plan of a day gone by, stays in Google as it was.
 */
export function diffEvents(wanted: readonly WantedEvent[], stored: readonly SyncedRow[], today: string): EventOp[] {
  const byKey = new Map(stored.map((row) => [row.key, row]));
  const wantedKeys = new Set<string>();
  const ops: EventOp[] = [];
  for (const w of wanted) {
    wantedKeys.add(w.key);
    const hash = stableHash(w.body);
    const row = byKey.get(w.key);
    if (row && row.calendar !== w.calendar) {
      // An event cannot move between calendars by id: the old one goes, a new one (a new id) comes.
      ops.push({ kind: "delete", key: row.key, day: row.day, calendar: row.calendar, eventId: row.eventId });
      ops.push({ kind: "create", key: w.key, day: w.day, calendar: w.calendar, hash, body: w.body });
    } else if (row) {
      if (row.hash !== hash) {
        ops.push({ kind: "update", key: w.key, day: w.day, calendar: w.calendar, hash, body: w.body, eventId: row.eventId });
      }
    } else {
      ops.push({ kind: "create", key: w.key, day: w.day, calendar: w.calendar, hash, body: w.body });
    }
  }
  const historyBefore = addDays(today, -WINDOW_BEFORE_DAYS);
  for (const row of stored) {
    if (wantedKeys.has(row.key)) continue;
    if (row.day < historyBefore) continue;
    if (row.key.startsWith("plan:") && row.day < today) continue;
    ops.push({ kind: "delete", key: row.key, day: row.day, calendar: row.calendar, eventId: row.eventId });
  }
  return ops;
}
