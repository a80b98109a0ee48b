// SQLite compiled to WebAssembly: the one engine of the page, and the conversions between its values
// and the data layer's. The web edition's stored database and the tests' in-memory one both run on it.

import type { Database, Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import type { Row, SqlValue } from "../statements";

export type { Database, Sqlite3Static };

let engine: Promise<Sqlite3Static> | null = null;

/**
 * One engine per page: each initialisation would instantiate the WebAssembly module again. The
 * engine's script is a chunk of its own, loaded on the first call: whoever needs it soon calls this
 * early, so that the script's download and the module's compilation run beside other waits (the
 * worker reads the stored file meanwhile).
 */
export function sqliteEngine(): Promise<Sqlite3Static> {
  engine ??= import("@sqlite.org/sqlite-wasm").then(({ default: init }) => init()).then((sqlite3) => {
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

/** The engine's column readers, called without the argument and result conversions of its wrappers. */
interface ColumnExports {
  sqlite3_column_type(stmt: number, column: number): number;
  sqlite3_column_double(stmt: number, column: number): number;
  sqlite3_column_text(stmt: number, column: number): number;
  sqlite3_column_bytes(stmt: number, column: number): number;
}

const INTEGER = 1;
const FLOAT = 2;
const TEXT = 3;
const utf8 = new TextDecoder();

/**
 * The rows of one prepared statement as objects keyed by column name, with the values `readRow`
 * gives. The engine's own row objects read each value through wrappers that check and convert every
 * argument, which for a list of a thousand rows costs several times the query itself; the values
 * are read here from the engine's exports directly, in a plain loop (a page's list reads tens of
 * thousands of values, each a call into the engine).
 *
 * An integer is read as the engine's double of it: the same number `Number` makes of its 64-bit
 * value (both round to the nearest double past 2^53), without a BigInt made and dropped for each.
 */
export function readStatementRows(sqlite3: Sqlite3Static, stmt: ReturnType<Database["prepare"]>): Row[] {
  const { wasm } = sqlite3;
  const columns = wasm.exports as unknown as ColumnExports;
  const pointer = stmt.pointer as unknown as number;
  const count = stmt.columnCount;
  const names: string[] = [];
  for (let i = 0; i < count; i++) names.push(stmt.getColumnName(i) ?? "");
  const rows: Row[] = [];
  while (stmt.step()) {
    const row: Row = {};
    for (let i = 0; i < count; i++) {
      switch (columns.sqlite3_column_type(pointer, i)) {
        case INTEGER:
          row[names[i]!] = columns.sqlite3_column_double(pointer, i);
          break;
        case FLOAT: {
          const value = columns.sqlite3_column_double(pointer, i);
          row[names[i]!] = Number.isFinite(value) ? value : null;
          break;
        }
        case TEXT: {
          const start = columns.sqlite3_column_text(pointer, i);
          const length = columns.sqlite3_column_bytes(pointer, i);
          row[names[i]!] = utf8.decode(wasm.heap8u().subarray(start, start + length));
          break;
        }
        default:
          // NULL, and blobs, which the desktop's rows carry as null too
          row[names[i]!] = null;
      }
    }
    rows.push(row);
  }
  return rows;
}

/** The engine's message without the result-code name it puts in front ("SQLITE_CONSTRAINT_CHECK: sqlite3 result code 275: …"). */
export function errorText(e: unknown): string {
  const message = e instanceof Error ? e.message : typeof e === "string" ? e : String(e);
  return message.replace(/^SQLITE_[A-Z_]+: sqlite3 result code \d+: /, "");
}

/**
 * Room the in-memory file has beyond the stored bytes before the engine must move it: without it,
 * the first page a write adds (a migration's new table) makes the engine copy the whole file into a
 * buffer twice its size. Memory that is never written costs nothing.
 */
export function roomFor(size: number): number {
  return size + Math.max(1 << 20, Math.ceil(size / 8));
}

/**
 * An in-memory database holding a copy of the file's bytes (or empty without bytes); the caller's
 * bytes are left as they were. A file saved in write-ahead-log mode (the desktop's) is marked as a
 * rollback-journal file in the copy: an in-memory database cannot keep a log beside it, and the
 * bytes of a checkpointed file are otherwise the same.
 */
export function openFromBytes(sqlite3: Sqlite3Static, bytes: Uint8Array | null): Database {
  const db = new sqlite3.oo1.DB(":memory:", "c");
  if (!bytes || bytes.length === 0) return db;
  const { capi, wasm } = sqlite3;
  // The bytes go straight into the engine's memory: each extra copy of a large file costs as much
  // as the copy itself again, since fresh memory is slow to touch the first time.
  const size = bytes.length;
  const room = roomFor(size);
  const pointer = wasm.alloc(room) as number;
  const heap = wasm.heap8u();
  heap.set(bytes, pointer);
  if (size > 19 && heap[pointer + 18] === 2 && heap[pointer + 19] === 2) {
    heap[pointer + 18] = 1;
    heap[pointer + 19] = 1;
  }
  const rc = capi.sqlite3_deserialize(
    db,
    "main",
    pointer,
    size,
    room,
    capi.SQLITE_DESERIALIZE_FREEONCLOSE | capi.SQLITE_DESERIALIZE_RESIZEABLE,
  );
  if (rc !== 0) {
    db.close();
    throw new Error(capi.sqlite3_js_rc_str(rc) ?? `SQLite error ${rc}`);
  }
  return db;
}

/** SQLite's flag that asks for the in-memory file's own bytes rather than a copy of them. */
const SERIALIZE_NOCOPY = 1;

/**
 * The database as the bytes of a file. A database opened from bytes keeps its file in one buffer
 * of the engine's memory: its bytes are copied out once, straight from there. (The engine's own
 * export first copies the file into new engine memory, which for a large file costs as much again.)
 * A database that began empty keeps its pages elsewhere and is exported the engine's way.
 */
export function exportDatabase(sqlite3: Sqlite3Static, db: Database): Uint8Array {
  const { capi, wasm } = sqlite3;
  const stack = wasm.pstack.pointer;
  try {
    const pSize = wasm.pstack.alloc(8) as number;
    const pData = capi.sqlite3_serialize(db, "main", pSize, SERIALIZE_NOCOPY) as unknown as number;
    if (pData) {
      const size = Number(wasm.peek(pSize, "i64"));
      return wasm.heap8u().slice(pData, pData + size);
    }
  } finally {
    wasm.pstack.restore(stack);
  }
  return capi.sqlite3_js_db_export(db);
}

/** PRAGMA user_version of the database. */
export function userVersion(db: Database): number {
  return Number(db.selectValue("PRAGMA user_version") ?? 0);
}
