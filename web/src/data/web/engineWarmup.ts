// Readying the engine while the stored file is still being read. The engine compiles each of its
// functions the first time it runs, so the first schema update after a page load spends most of its
// time compiling: on a 20 MB file that is a fifth of a second spent after the file has arrived. The
// same steps run first on a scratch database while the read is under way.

import type { Migration } from "../migrations";
import type { Sqlite3Static } from "./sqliteEngine";

/** Resolves in a later task, so that a read that has arrived meanwhile is taken in before the next step. */
const nextTask = () => new Promise<void>((done) => setTimeout(done, 0));

/**
 * Runs each migration step, as the migration runner does, on a scratch database in memory, each
 * step in a task of its own, until `stop` answers true (asked before each step); answers the number
 * of steps run. A failing step ends the warm-up: it only readies the engine, and the real update
 * reports its own failures.
 */
export async function warmEngine(sqlite3: Sqlite3Static, migrations: readonly Migration[], stop: () => boolean): Promise<number> {
  let db: InstanceType<Sqlite3Static["oo1"]["DB"]> | null = null;
  let steps = 0;
  try {
    for (const m of [...migrations].sort((a, b) => a.version - b.version)) {
      await nextTask();
      if (stop()) break;
      db ??= new sqlite3.oo1.DB(":memory:", "c");
      db.exec("BEGIN");
      db.exec(m.sql);
      db.exec(`PRAGMA user_version = ${m.version}`);
      db.exec("COMMIT");
      steps += 1;
    }
  } catch {
    // the scratch database goes with what it had
  } finally {
    db?.close();
  }
  return steps;
}
