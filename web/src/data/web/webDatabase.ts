// The web edition's database: SQLite in the page, saved as a whole file into the browser store at
// most 250 ms after each change. It is the data layer's adapter and the sync engine's vault at once.

import type { DbAdapter } from "../db";
import { resolveRefs, type ExecResult, type Row, type SqlParam, type SqlValue } from "../statements";
import { MIGRATIONS, SCHEMA_VERSION, type Migration } from "../migrations";
import { warmEngine } from "./engineWarmup";
import { inspectDatabaseBytes, type Inspection } from "./inspectDatabaseBytes";
import {
  bindValue,
  errorText,
  exportDatabase,
  openFromBytes,
  readRow,
  readStatementRows,
  sqliteEngine,
  userVersion,
  type Database,
  type Sqlite3Static,
} from "./sqliteEngine";
import { guardStatement, STATEMENT_NOT_ALLOWED } from "./statementGuard";
import type { StoreCopy } from "./storeCopies";
import { runWebMigrations } from "./webMigrations";
import { webStore, type KeyValueStore } from "./webStore";

/** Milliseconds from the last change to the save, once a save began less than this before the change. */
export const SAVE_DELAY_MS = 250;

/**
 * Milliseconds from a change after a quiet spell to its save. Short, since a page being left cannot
 * be counted on to save (its worker stops with it); not nothing, since exporting a large file holds
 * the worker for a while and the reads the change prompts (the lists on screen) should go first.
 */
export const QUIET_SAVE_WAIT_MS = 50;

export type ChangeListener = () => void;

export interface WebDatabase extends DbAdapter {
  kind: "web";
  /** The browser-store key it saves under ("db:<uid>"). */
  key: string;
  exportBytes(): Promise<Uint8Array>;
  /** Replaces the whole database with a file's bytes (migrated first; a failure keeps the old one). */
  replace(bytes: Uint8Array): Promise<void>;
  /** Saves a scheduled save now and waits for the save in progress. */
  flush(): Promise<void>;
  /**
   * Settles once every change made so far is in the browser store, without hurrying its save;
   * fails with the save's failure when the save that was to hold them failed.
   */
  whenStored(): Promise<void>;
  onChange(listener: ChangeListener): () => void;
  /** The check of a downloaded file that the sync engine uses. */
  inspect(bytes: Uint8Array): Promise<Inspection>;
}

interface Options {
  key: string;
  /** Stores the file's bytes; none for a database that lives only in memory. */
  save?: (bytes: Uint8Array) => Promise<void>;
  migrations?: readonly Migration[];
  saveDelayMs?: number;
  /**
   * What must be stored before the first save (the copy of the file as it was before an update):
   * every save waits for it, and after its failure no save ever runs.
   */
  savesAfter?: Promise<void>;
}

/**
 * Runs exactly one statement: the guard looks at the first word only, so text after the first
 * statement ("SELECT 1; DROP TABLE …") would otherwise run unguarded.
 */
function runOne(sqlite3: Sqlite3Static, db: Database, sql: string, bind: SqlValue[]): void {
  const stmt = db.prepare(sql);
  try {
    if (hasSecondStatement(sqlite3, db, sql)) throw STATEMENT_NOT_ALLOWED;
    if (bind.length) stmt.bind(bind);
    while (stmt.step()) {
      // rows of a write (RETURNING) are not answered
    }
  } finally {
    stmt.finalize();
  }
}

/** Whether anything but blanks, semicolons and comments follows the first statement of the text. */
function hasSecondStatement(sqlite3: Sqlite3Static, db: Database, sql: string): boolean {
  const { capi, wasm } = sqlite3;
  const [pSql, length] = wasm.allocCString(sql, true) as unknown as [number, number];
  const stack = wasm.pstack.pointer;
  try {
    const ppStmt = wasm.pstack.allocPtr() as number;
    const pzTail = wasm.pstack.allocPtr() as number;
    const rc = capi.sqlite3_prepare_v2(db, pSql, length, ppStmt, pzTail);
    const pStmt = wasm.peekPtr(ppStmt) as number;
    if (pStmt) capi.sqlite3_finalize(pStmt);
    if (rc !== 0) return false;
    const tail = (wasm.peekPtr(pzTail) as number) - pSql;
    const rest = new TextDecoder().decode(wasm.heap8u().slice(pSql + tail, pSql + length));
    return rest.replace(/--[^\n]*|\/\*[\s\S]*?(\*\/|$)|[\s;]+/g, "") !== "";
  } finally {
    wasm.pstack.restore(stack);
    wasm.dealloc(pSql);
  }
}

function params(list: SqlParam[] | undefined, results: ExecResult[] = []): SqlValue[] {
  return resolveRefs(list, results).map(bindValue);
}

/** The adapter and vault over an open database; the database is its own from here on. */
export interface OwnedWebDatabase extends WebDatabase {
  /** The engine's handle of the database in use, for tests that look underneath. */
  raw(): Database;
  /** Saves now, whether or not a save was scheduled. */
  saveNow(): Promise<void>;
  close(): void;
}

/** A database as `openWebDatabase` answers it. */
export interface OpenedWebDatabase extends OwnedWebDatabase {
  /**
   * Settles once the file as it was before an update is stored under "<key>:pre-update" (at once
   * when there was nothing to copy); a failure here is the opening's failure.
   */
  copied: Promise<void>;
}

/** A wait for the store to hold the changes up to `upTo` (a count of changes). */
interface StoreWait {
  upTo: number;
  done: () => void;
  failed: (e: unknown) => void;
}

export function webDatabaseOver(sqlite3: Sqlite3Static, initial: Database, options: Options): OwnedWebDatabase {
  let db = initial;
  const listeners = new Set<ChangeListener>();
  const delay = options.saveDelayMs ?? SAVE_DELAY_MS;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let saving: Promise<void> = Promise.resolve();
  /** When the last save began (ms on the wall clock). */
  let lastSaveAt = Number.NEGATIVE_INFINITY;
  const savesAfter = options.savesAfter ?? Promise.resolve();
  savesAfter.catch(() => undefined);
  // Changes are counted so that a wait for the store knows which save holds the changes it waits for.
  let changes = 0;
  let storedUpTo = 0;
  const storeWaits = new Set<StoreWait>();

  const exec = (sql: string, bind: SqlValue[]): ExecResult => {
    runOne(sqlite3, db, sql, bind);
    return { changes: db.changes(), lastInsertId: Number(db.selectValue("SELECT last_insert_rowid()") ?? 0) };
  };

  const save = (): Promise<void> => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    const store = options.save;
    if (!store) return saving;
    lastSaveAt = Date.now();
    const bytes = exportDatabase(sqlite3, db);
    // An export leaves the connection's foreign keys as they were only on some engine builds.
    db.exec("PRAGMA foreign_keys = ON");
    // A failed save must not hold up the next one: each starts after the previous has settled.
    // The copy a save must follow is waited for again each time: its failure fails every save.
    const upTo = changes;
    saving = saving
      .catch(() => undefined)
      .then(() => savesAfter)
      .then(() => store(bytes));
    const settleWaits = (upToHere: number, settle: (wait: StoreWait) => void) => {
      for (const wait of [...storeWaits]) {
        if (wait.upTo > upToHere) continue;
        storeWaits.delete(wait);
        settle(wait);
      }
    };
    saving.then(
      () => {
        storedUpTo = Math.max(storedUpTo, upTo);
        settleWaits(storedUpTo, (wait) => wait.done());
      },
      // The changes this save was to hold are not stored; later ones wait for the next save.
      (e: unknown) => settleWaits(upTo, (wait) => wait.failed(e)),
    );
    return saving;
  };

  // A change after a quiet spell (no save begun within the delay) is saved `QUIET_SAVE_WAIT_MS`
  // later, and changes meanwhile join that save; a change that follows a save closer than the delay
  // waits the delay after the last change, so a burst of changes costs two saves at most. Leaving the
  // page cannot be counted on to save the last change: the page stops this worker as it goes, and
  // the flush it sends then often arrives too late.
  const runSave = () => {
    save().catch((e: unknown) => console.error("Saving failed", e));
  };
  const scheduleSave = () => {
    if (Date.now() - lastSaveAt >= delay) {
      timer ??= setTimeout(runSave, Math.min(QUIET_SAVE_WAIT_MS, delay));
      return;
    }
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(runSave, delay);
  };

  const changed = () => {
    changes += 1;
    if (options.save) scheduleSave();
    for (const listener of [...listeners]) listener();
  };

  return {
    kind: "web",
    key: options.key,
    async select(sql, list = []) {
      try {
        const bind = list.length ? params(list) : undefined;
        // A text of several statements runs them all, as it always has.
        if (hasSecondStatement(sqlite3, db, sql)) {
          const rows = db.exec({ sql, bind, rowMode: "object", returnValue: "resultRows" }) as Row[];
          return rows.map(readRow);
        }
        let stmt: ReturnType<Database["prepare"]>;
        try {
          stmt = db.prepare(sql);
        } catch {
          // Text without a statement answers no rows, and a failing one fails as it always has.
          return (db.exec({ sql, bind, rowMode: "object", returnValue: "resultRows" }) as Row[]).map(readRow);
        }
        try {
          if (bind) stmt.bind(bind);
          return readStatementRows(sqlite3, stmt);
        } finally {
          stmt.finalize();
        }
      } catch (e) {
        throw errorText(e);
      }
    },
    async execute(sql, list = []) {
      guardStatement(sql);
      let result: ExecResult;
      try {
        result = exec(sql, params(list));
      } catch (e) {
        throw errorText(e);
      }
      changed();
      return result;
    },
    async transaction(statements) {
      for (const s of statements) guardStatement(s.sql);
      const results: ExecResult[] = [];
      try {
        db.exec("BEGIN");
        for (const s of statements) results.push(exec(s.sql, params(s.params, results)));
        db.exec("COMMIT");
      } catch (e) {
        if (sqlite3.capi.sqlite3_get_autocommit(db) === 0) {
          try {
            db.exec("ROLLBACK");
          } catch {
            // the failure already ended the transaction
          }
        }
        throw errorText(e);
      }
      changed();
      return results;
    },
    async exportBytes() {
      const bytes = exportDatabase(sqlite3, db);
      db.exec("PRAGMA foreign_keys = ON");
      return bytes;
    },
    async replace(bytes) {
      const next = openFromBytes(sqlite3, bytes);
      try {
        next.exec("PRAGMA foreign_keys = ON");
        runWebMigrations(next, options.migrations ?? MIGRATIONS);
      } catch (e) {
        next.close();
        throw e;
      }
      const old = db;
      db = next;
      old.close();
      await save();
    },
    async flush() {
      if (timer !== null) await save();
      else await saving;
    },
    whenStored() {
      const upTo = changes;
      if (!options.save || upTo <= storedUpTo) return Promise.resolve();
      return new Promise<void>((done, failed) => storeWaits.add({ upTo, done, failed }));
    },
    onChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async inspect(bytes) {
      return inspectDatabaseBytes(sqlite3, bytes);
    },
    raw: () => db,
    saveNow: save,
    close() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      db.close();
    },
  };
}

export interface OpenOptions {
  store?: KeyValueStore;
  migrations?: readonly Migration[];
  saveDelayMs?: number;
  /**
   * Answer as soon as the database can be used, before the copy of an older file is stored: its
   * `copied` tells how the copy went, and no save of the key runs before it has landed (none at all
   * after a failed copy). Otherwise the opening answers after the copy, and fails with it.
   */
  beforeCopy?: boolean;
  /** The value under the key as a read already under way gives it (one begun before the opening was asked for). */
  stored?: Promise<unknown>;
  /**
   * Stores the copy of an older file under "<key>:pre-update" (the store's own set by default). It
   * may take the bytes over: it is called once the engine holds the file, which needs them no more.
   */
  storeCopy?: StoreCopy;
  /**
   * Stores each save of the database under its key (the store's own set by default). A save's
   * bytes are its own export, which nothing else holds: it may take them over.
   */
  storeFile?: StoreCopy;
}

/** Bytes as the store gives them back (a Uint8Array, or an ArrayBuffer from an older save). */
function storedBytes(stored: unknown): Uint8Array | null {
  return stored instanceof Uint8Array ? stored : stored instanceof ArrayBuffer ? new Uint8Array(stored) : null;
}

/**
 * Opens the database stored under the key (or a new one), migrated to the newest schema.
 *
 * A file older than the newest schema is first copied to "<key>:pre-update". The copy is written
 * while the migrations run, which touch only the database in memory. Every save of the key waits
 * for the copy, so the copy always lands first, and none runs after a failed copy: the stored file
 * stays as it was. The opening answers once the copy is stored and fails with it, or, with
 * `beforeCopy`, as soon as the database can be used, `copied` telling the rest.
 */
export async function openWebDatabase(key: string, options: OpenOptions = {}): Promise<OpenedWebDatabase> {
  const store = options.store ?? webStore;
  const migrations = options.migrations ?? MIGRATIONS;
  const storeCopy = options.storeCopy ?? ((copyKey: string, bytes: Uint8Array) => store.set(copyKey, bytes));
  const storeFile = options.storeFile ?? ((fileKey: string, bytes: Uint8Array) => store.set(fileKey, bytes));
  const engine = sqliteEngine();
  // Neither wait holds up the other: reading a large file takes as long as loading the engine, and
  // the engine readies itself for the update meanwhile.
  engine.catch(() => undefined);
  let arrived = false;
  const read = (options.stored ?? store.get(key)).finally(() => {
    arrived = true;
  });
  void engine.then(
    (sqlite3) => warmEngine(sqlite3, migrations, () => arrived),
    () => 0,
  );
  const bytes = storedBytes(await read);
  const sqlite3 = await engine;
  const db = openFromBytes(sqlite3, bytes);
  let copy: Promise<void> | null = null;
  try {
    db.exec("PRAGMA foreign_keys = ON");
    // The engine holds the file in its own memory now: the copy may take the bytes over. It is
    // handed over in the next task (starting its writer takes a moment), while the update runs
    // only on the database in memory and the answer goes out.
    if (bytes && userVersion(db) < SCHEMA_VERSION) {
      copy = new Promise<void>((handed) => setTimeout(handed, 0)).then(() => storeCopy(`${key}:pre-update`, bytes));
      // Its failure is answered once the migrations have run, as the opening's failure.
      copy.catch(() => undefined);
    }
    let failure: { reason: unknown } | null = null;
    try {
      runWebMigrations(db, migrations);
    } catch (e) {
      failure = { reason: e };
    }
    // A failed copy is the first failure, as when it was stored before the migrations ran.
    if (failure || !options.beforeCopy) await copy;
    if (failure) throw failure.reason;
  } catch (e) {
    // Whatever fails, the opening answers only after the copy has settled.
    await copy?.catch(() => undefined);
    db.close();
    throw e;
  }
  const database = webDatabaseOver(sqlite3, db, {
    key,
    save: (file) => storeFile(key, file),
    migrations,
    saveDelayMs: options.saveDelayMs,
    savesAfter: copy ?? undefined,
  });
  // A first visit stores the new database at once, so the user's key exists from the start.
  if (!bytes) await database.saveNow();
  return Object.assign(database, { copied: copy ?? Promise.resolve() });
}
