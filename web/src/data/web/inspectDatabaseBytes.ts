// The check of a database file that comes from outside the page (a downloaded sync copy, a file the
// user brings in) before it may replace the open database.

import { SCHEMA_VERSION } from "../migrations";
import { openFromBytes, userVersion, type Database, type Sqlite3Static } from "./sqliteEngine";

export const FILE_DAMAGED = "The file is damaged.";
export const NOT_A_BACKUP = "That isn’t a Quillbee backup.";
export const NEWER_BACKUP = "This backup is from a newer version of Quillbee. Reload the page to update first.";

export type Inspection = { ok: true; version: number } | { ok: false; reason: string };

/** Integrity, the application id in `meta` and the schema version; the database is always closed. */
export function inspectDatabaseBytes(sqlite3: Sqlite3Static, bytes: Uint8Array): Inspection {
  let db: Database | null = null;
  try {
    db = openFromBytes(sqlite3, bytes);
    if (String(db.selectValue("PRAGMA integrity_check") ?? "") !== "ok") return { ok: false, reason: FILE_DAMAGED };
    const appId = db.selectValue("SELECT value FROM meta WHERE key = 'app_id'");
    if (appId !== "quillbee") return { ok: false, reason: NOT_A_BACKUP };
    const version = userVersion(db);
    if (version > SCHEMA_VERSION) return { ok: false, reason: NEWER_BACKUP };
    return { ok: true, version };
  } catch {
    return { ok: false, reason: NOT_A_BACKUP };
  } finally {
    db?.close();
  }
}
