// Database files of an older schema version, made in node with the page's own engine from the core's
// migration scripts, for the web edition's update of a stored file.
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { WEB_DIR } from "./program.mjs";

/** The page's SQLite engine, loaded in node. */
export async function nodeEngine() {
  const require = createRequire(join(WEB_DIR, "package.json"));
  const { default: init } = await import(pathToFileURL(require.resolve("@sqlite.org/sqlite-wasm")).href);
  return init();
}

/** A database in memory made by the core's first `version` migration scripts, at that schema version. */
export function databaseAtVersion(sqlite3, version) {
  const db = new sqlite3.oo1.DB(":memory:", "c");
  const folder = join(WEB_DIR, "../native/migrations");
  const scripts = readdirSync(folder).filter((f) => /^\d{4}_.*\.sql$/.test(f)).sort().slice(0, version);
  for (const [i, file] of scripts.entries()) {
    db.exec(readFileSync(join(folder, file), "utf8"));
    db.exec(`PRAGMA user_version = ${i + 1}`);
  }
  return db;
}
