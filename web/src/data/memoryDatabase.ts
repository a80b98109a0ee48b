// The in-page database held only in memory, with the full schema: the tests install it where the
// web edition installs the database it keeps in the browser store. Same engine, same adapter.

import type { Database } from "@sqlite.org/sqlite-wasm";
import type { WebDatabase } from "./web/webDatabase";
import { webDatabaseOver } from "./web/webDatabase";
import { runWebMigrations } from "./web/webMigrations";
import { sqliteEngine } from "./web/sqliteEngine";

export { sqliteEngine };

export interface MemoryDatabase extends WebDatabase {
  /** The engine's own handle, for tests that look underneath. */
  raw: Database;
  close(): void;
}

/** A fresh in-memory database with the whole schema (foreign keys on, as on the desktop). */
export async function createMemoryDatabase(): Promise<MemoryDatabase> {
  const sqlite3 = await sqliteEngine();
  const db = new sqlite3.oo1.DB(":memory:", "c");
  db.exec("PRAGMA foreign_keys = ON");
  runWebMigrations(db);
  const { raw, saveNow: _unsaved, ...database } = webDatabaseOver(sqlite3, db, { key: "memory" });
  return Object.defineProperty(database, "raw", { get: raw, enumerable: true }) as MemoryDatabase;
}
