// The Google Calendar mirror's bookkeeping: which item became which Google event, in which calendar,
// and the hash of what was last sent. Deleting a row here never touches the item itself.
import { getDatabase, select, NOW_SQL, type Statement } from "..";

export interface GoogleSyncRow {
  key: string;
  eventId: string;
  hash: string;
  day: string;
  calendar: string;
}

export function listGoogleSyncRows(): Promise<GoogleSyncRow[]> {
  return select<GoogleSyncRow>("SELECT key, event_id, hash, day, calendar FROM google_sync ORDER BY key");
}

/** The calendar keys that still hold at least one mirrored event. */
export async function calendarsWithSyncRows(): Promise<Set<string>> {
  const rows = await select<{ calendar: string }>("SELECT DISTINCT calendar FROM google_sync");
  return new Set(rows.map((r) => r.calendar));
}

/** Records what was sent; a key seen before is replaced whole, its calendar included. */
export function googleSyncUpsert(row: GoogleSyncRow): Statement {
  return {
    sql: `INSERT INTO google_sync (key, event_id, hash, day, calendar, synced_at) VALUES (?1, ?2, ?3, ?4, ?5, ${NOW_SQL})
          ON CONFLICT(key) DO UPDATE SET event_id = excluded.event_id, hash = excluded.hash, day = excluded.day,
            calendar = excluded.calendar, synced_at = excluded.synced_at`,
    params: [row.key, row.eventId, row.hash, row.day, row.calendar],
  };
}

/** The row of a deleted event; the calendar is named so that a row already moved elsewhere stays. */
export function googleSyncDelete(key: string, calendar: string): Statement {
  return { sql: "DELETE FROM google_sync WHERE key = ?1 AND calendar = ?2", params: [key, calendar] };
}

/**
 * One batch of bookkeeping in one transaction: either all of a batch's results are recorded or none,
 * so a failure can only make the next run repeat requests, which are idempotent. The run tells the
 * screens once at its end, not per batch.
 */
export async function saveGoogleSyncBatch(statements: readonly Statement[]): Promise<void> {
  if (statements.length === 0) return;
  await getDatabase().transaction([...statements]);
}

/** Forgets every event of a calendar that was replaced, so its events are created anew. */
export async function forgetCalendarRows(calendar: string): Promise<void> {
  await getDatabase().execute("DELETE FROM google_sync WHERE calendar = ?1", [calendar]);
}

export async function forgetAllGoogleSyncRows(): Promise<void> {
  await getDatabase().execute("DELETE FROM google_sync");
}
