// The database a sync engine syncs, and the desktop edition's one over the native copy commands.

import { getDatabase, type DbAdapter, type Row, type SafetyBackup, type SqlParam, type Statement } from "../data/db";
import { invalidate } from "../data/versions";
import { invoke } from "../platform";

export interface InspectResult {
  ok: boolean;
  reason?: string;
  version?: number;
}

export interface Vault {
  select(sql: string, params?: SqlParam[]): Promise<Row[]>;
  /** The whole database file. */
  exportBytes(): Promise<Uint8Array>;
  /**
   * The whole database file as one gzip stream, for a vault that compresses faster than the
   * page's compression stream can; without it the engine compresses `exportBytes` itself.
   */
  exportGzip?(): Promise<Uint8Array>;
  /** Makes the given file the database. */
  replace(bytes: Uint8Array): Promise<void>;
  /**
   * Makes a gzip-compressed file the database, unpacking and checking it itself, for a vault that
   * unpacks faster than the page's decompression stream can: the unpacked copy then never crosses
   * into the page. A file that can never be installed fails with `RefusedFileError`.
   */
  replaceGzip?(packed: Uint8Array): Promise<void>;
  /** Completes any pending local save. */
  flush(): Promise<void>;
  /** Calls the listener after every local write; answers the function that stops it. */
  onChange(listener: () => void): () => void;
  /** Checks a downloaded file; without it the engine uses the web edition's check. */
  inspect?(bytes: Uint8Array): Promise<InspectResult>;
}

/** The file itself was refused (damaged, another program's, too new): fetching it again cannot help. */
export class RefusedFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "RefusedFileError";
  }
}

/** How the native side begins every refusal of a received file for what the file is. */
const REFUSED_BY_NATIVE = "The synced copy was rejected: ";

type ChangeListener = () => void;
const writeListeners = new Set<ChangeListener>();

/** The desktop adapter with every successful write announced to the change listeners. */
export function notifyOnWrite(adapter: DbAdapter): DbAdapter {
  const announce = () => {
    for (const listener of [...writeListeners]) listener();
  };
  return {
    kind: adapter.kind,
    select: (sql, params) => adapter.select(sql, params),
    execute: async (sql, params) => {
      const result = await adapter.execute(sql, params);
      announce();
      return result;
    },
    transaction: async (statements) => {
      const results = await adapter.transaction(statements);
      announce();
      return results;
    },
    ...(adapter.transactionAfterBackup && {
      transactionAfterBackup: async (statements: Statement[], safetyBackup: SafetyBackup) => {
        const results = await adapter.transactionAfterBackup!(statements, safetyBackup);
        announce();
        return results;
      },
    }),
  };
}

export function onDesktopWrite(listener: ChangeListener): () => void {
  writeListeners.add(listener);
  return () => void writeListeners.delete(listener);
}

type RawInvoke = <T>(cmd: string, args?: Record<string, unknown> | Uint8Array) => Promise<T>;

// A reply is already a byte array of its own: taken as it is, a whole database is not copied.
const bytesOf = (reply: Uint8Array | ArrayBuffer) => (reply instanceof Uint8Array ? reply : new Uint8Array(reply));

/** The desktop database as a vault: snapshots and replacement through the native copy commands. */
export function nativeVault(call: RawInvoke = invoke as RawInvoke): Vault {
  return {
    select: (sql, params = []) => getDatabase().select(sql, params),
    exportBytes: async () => bytesOf(await call<Uint8Array | ArrayBuffer>("sync_snapshot")),
    // Compressed on the native side at zlib's fastest level (the page's stream offers only the
    // default level, twice as slow), and only the compressed copy crosses into the page.
    exportGzip: async () => bytesOf(await call<Uint8Array | ArrayBuffer>("sync_snapshot", { gzip: true })),
    replace: async (bytes) => void (await call<null>("sync_replace", bytes)),
    // The account's gzip stream goes over as it is: the native side unpacks it about three times
    // faster than the page, and the page never holds the whole database.
    replaceGzip: async (packed) => {
      try {
        await call<null>("sync_replace", packed);
      } catch (e) {
        // the command channel rejects with the failure's text
        const text = String(e instanceof Error ? e.message : e);
        if (text.startsWith(REFUSED_BY_NATIVE)) throw new RefusedFileError(text);
        throw e;
      }
    },
    flush: async () => {},
    onChange: onDesktopWrite,
    // the native side checks the file itself, and keeps a safety backup before replacing
    inspect: async () => ({ ok: true }),
  };
}

/** Every table of the vault invalidated at once, so every screen reloads. */
export async function invalidateAllTables(vault: Pick<Vault, "select">): Promise<void> {
  const rows = await vault.select(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
  );
  invalidate(...rows.map((r) => String(r.name)));
}
