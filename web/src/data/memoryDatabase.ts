// A database adapter over SQLite compiled to WebAssembly, holding the database in memory with the
// full schema. Tests use it as the installed database; the web edition builds its stored database on
// the same engine.

import sqlite3InitModule, { type Database, type Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import { resolveRefs, type DbAdapter, type ExecResult, type Row, type SqlParam, type SqlValue } from "./db";
import { MIGRATIONS } from "./migrations";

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

function bindValue(v: SqlValue): SqlValue {
  return typeof v === "boolean" ? (v ? 1 : 0) : v;
}

function readValue(v: unknown): unknown {
  if (typeof v === "bigint") return Number(v);
  if (v instanceof Uint8Array) return null;
  if (typeof v === "number" && !Number.isFinite(v)) return null;
  return v;
}

function plainParams(params: SqlParam[] | undefined): SqlValue[] {
  return resolveRefs(params, []).map(bindValue);
}

function errorText(e: unknown): string {
  const message = e instanceof Error ? e.message : String(e);
  // The engine prefixes its own result-code name ("SQLITE_CONSTRAINT_CHECK: sqlite3 result code 275: …").
  return message.replace(/^SQLITE_[A-Z_]+: sqlite3 result code \d+: /, "");
}

export function migrate(db: Database): void {
  const current = Number(db.selectValue("PRAGMA user_version") ?? 0);
  for (const m of MIGRATIONS) {
    if (m.version <= current) continue;
    db.transaction(() => {
      db.exec(m.sql);
      db.exec(`PRAGMA user_version = ${m.version}`);
    });
  }
}

export function adapterOver(sqlite3: Sqlite3Static, db: Database): DbAdapter {
  const lastInsertId = () => Number(sqlite3.capi.sqlite3_last_insert_rowid(db));
  const run = (sql: string, bind: SqlValue[]): ExecResult => {
    db.exec({ sql, bind: bind.length ? bind : undefined });
    return { changes: db.changes(), lastInsertId: lastInsertId() };
  };
  return {
    kind: "web",
    async select(sql, params = []) {
      try {
        const rows = db.exec({
          sql,
          bind: params.length ? plainParams(params) : undefined,
          rowMode: "object",
          returnValue: "resultRows",
        }) as Row[];
        return rows.map((row) => {
          const out: Row = {};
          for (const [k, v] of Object.entries(row)) out[k] = readValue(v);
          return out;
        });
      } catch (e) {
        throw errorText(e);
      }
    },
    async execute(sql, params = []) {
      try {
        return run(sql, plainParams(params));
      } catch (e) {
        throw errorText(e);
      }
    },
    async transaction(statements) {
      try {
        return db.transaction(() => {
          const results: ExecResult[] = [];
          for (const s of statements) results.push(run(s.sql, resolveRefs(s.params, results).map(bindValue)));
          return results;
        });
      } catch (e) {
        throw errorText(e);
      }
    },
  };
}

export interface MemoryDatabase extends DbAdapter {
  /** The engine's own handle, for tests that look underneath. */
  raw: Database;
  close(): void;
}

/** A fresh in-memory database with the whole schema (foreign keys on, as on the desktop). */
export async function createMemoryDatabase(): Promise<MemoryDatabase> {
  const sqlite3 = await sqliteEngine();
  const db = new sqlite3.oo1.DB(":memory:", "c");
  db.exec("PRAGMA foreign_keys = ON");
  migrate(db);
  return { ...adapterOver(sqlite3, db), raw: db, close: () => db.close() };
}
