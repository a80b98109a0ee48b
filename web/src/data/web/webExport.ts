// What the web edition's Settings offers to take away: the whole database file and a JSON document
// of every table, read from the open in-page database.

import type { WebDatabase } from "./webDatabase";

let current: WebDatabase | null = null;

/** The web edition's open database, for the screens that take the whole file (none on the desktop). */
export function setWebVault(db: WebDatabase | null): void {
  current = db;
}

export function webVault(): WebDatabase | null {
  return current;
}

/** "YYYY-MM-DDTHH:MM" in UTC with ":" and "T" as "-", for file names. */
export function fileStamp(now: Date): string {
  return now.toISOString().slice(0, 16).replace(/[:T]/g, "-");
}

export const backupFileName = (now: Date) => `Quillbee backup ${fileStamp(now)}.sqlite3`;
export const exportFileName = (now: Date) => `Quillbee export ${fileStamp(now)}.json`;

/** Every table but SQLite's own and the calendar bookkeeping, in name order, each read whole. */
export async function exportTablesJson(db: Pick<WebDatabase, "select">, now: Date): Promise<string> {
  const names = await db.select(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name != 'google_sync' ORDER BY name",
  );
  const tables: Record<string, unknown[]> = {};
  for (const { name } of names) {
    const table = String(name);
    tables[table] = await db.select(`SELECT * FROM "${table.replace(/"/g, '""')}"`);
  }
  return JSON.stringify({ app: "Quillbee", exportedAt: now.toISOString(), tables }, null, 2);
}
