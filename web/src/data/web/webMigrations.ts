// The desktop core's migration scripts applied to the in-page database: each step numbered above
// the file's version runs in its own transaction that also sets the new version, so a failed step
// leaves the database as the step before left it.

import { MIGRATIONS, type Migration } from "../migrations";
import { errorText, userVersion, type Database } from "./sqliteEngine";

export const NEWER_DATA = "This data was saved by a newer version of Quillbee. Reload the page to update.";

export function migrationFailed(step: number, message: string): string {
  return `Updating your data failed (step ${step}): ${message}. Nothing was changed.`;
}

/** Brings the database to the newest schema; throws the user's text on a newer file or a failed step. */
export function runWebMigrations(db: Database, migrations: readonly Migration[] = MIGRATIONS): void {
  const newest = migrations.length ? Math.max(...migrations.map((m) => m.version)) : 0;
  const version = userVersion(db);
  if (version > newest) throw NEWER_DATA;
  for (const m of [...migrations].sort((a, b) => a.version - b.version)) {
    if (m.version <= version) continue;
    try {
      db.exec("BEGIN");
      db.exec(m.sql);
      db.exec(`PRAGMA user_version = ${m.version}`);
      db.exec("COMMIT");
    } catch (e) {
      try {
        db.exec("ROLLBACK");
      } catch {
        // a failed BEGIN leaves no transaction to roll back
      }
      throw migrationFailed(m.version, errorText(e).replace(/\.$/, ""));
    }
  }
}
