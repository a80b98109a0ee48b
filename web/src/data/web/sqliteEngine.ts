// SQLite compiled to WebAssembly: the one engine of the page, and the conversions between its values
// and the data layer's. The web edition's stored database and the tests' in-memory one both run on it.

import sqlite3InitModule, { type Database, type Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import type { Row, SqlValue } from "../statements";

export type { Database, Sqlite3Static };

let engine: Promise<Sqlite3Static> | null = null;

/** One engine per page: each initialisation would instantiate the WebAssembly module again. */
export function sqliteEngine(): Promise<Sqlite3Static> {
  engine ??= sqlite3InitModule().then((sqlite3) => {
    // A failing statement rejects with its text already; the engine's own console line would repeat it.
    const warn = sqlite3.config.warn;
    try {
      sqlite3.config.warn = (...args: unknown[]) => {
        if (typeof args[0] === "string" && args[0].startsWith("sqlite3_step() rc=")) return;
        warn(...args);
      };
    } catch {
      // a read-only config keeps the engine's default
    }
    return sqlite3;
  });
  return engine;
}

export function bindValue(v: SqlValue): SqlValue {
  return typeof v === "boolean" ? (v ? 1 : 0) : v;
}

/** A column value as the desktop's rows carry it: blobs and non-finite reals become null. */
export function readValue(v: unknown): unknown {
  if (typeof v === "bigint") return Number(v);
  if (v instanceof Uint8Array) return null;
  if (typeof v === "number" && !Number.isFinite(v)) return null;
  return v;
}

export function readRow(row: Row): Row {
  const out: Row = {};
  for (const [k, v] of Object.entries(row)) out[k] = readValue(v);
  return out;
}

/** The engine's message without the result-code name it puts in front ("SQLITE_CONSTRAINT_CHECK: sqlite3 result code 275: …"). */
export function errorText(e: unknown): string {
  const message = e instanceof Error ? e.message : typeof e === "string" ? e : String(e);
  return message.replace(/^SQLITE_[A-Z_]+: sqlite3 result code \d+: /, "");
}

/**
 * An in-memory database holding a copy of the file's bytes (or empty without bytes). A file saved in
 * write-ahead-log mode (the desktop's) is marked as a rollback-journal file first: an in-memory
 * database cannot keep a log beside it, and the bytes of a checkpointed file are otherwise the same.
 */
export function openFromBytes(sqlite3: Sqlite3Static, bytes: Uint8Array | null): Database {
  const db = new sqlite3.oo1.DB(":memory:", "c");
  if (!bytes || bytes.length === 0) return db;
  const copy = new Uint8Array(bytes);
  if (copy.length > 19 && copy[18] === 2 && copy[19] === 2) {
    copy[18] = 1;
    copy[19] = 1;
  }
  const { capi, wasm } = sqlite3;
  const pointer = wasm.allocFromTypedArray(copy);
  const rc = capi.sqlite3_deserialize(
    db,
    "main",
    pointer,
    copy.length,
    copy.length,
    capi.SQLITE_DESERIALIZE_FREEONCLOSE | capi.SQLITE_DESERIALIZE_RESIZEABLE,
  );
  if (rc !== 0) {
    db.close();
    throw new Error(capi.sqlite3_js_rc_str(rc) ?? `SQLite error ${rc}`);
  }
  return db;
}

/** The database as the bytes of a file. */
export function exportDatabase(sqlite3: Sqlite3Static, db: Database): Uint8Array {
  return sqlite3.capi.sqlite3_js_db_export(db);
}

/** PRAGMA user_version of the database. */
export function userVersion(db: Database): number {
  return Number(db.selectValue("PRAGMA user_version") ?? 0);
}
