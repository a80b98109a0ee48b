// The installed database. The desktop edition talks to the native SQL commands; the web edition
// installs its in-browser database. Screens never see the adapter directly: they use the helpers of
// this folder.

import { invoke as shellInvoke } from "../platform";
import type { ExecResult, Row, SqlParam, Statement } from "./statements";

export {
  isStatementRef,
  LATER_REFERENCE,
  ref,
  resolveRefs,
  type ExecResult,
  type Row,
  type SqlParam,
  type SqlValue,
  type Statement,
  type StatementRef,
} from "./statements";

// The edition is the platform's to tell; the data layer hands it on with the adapter helpers.
export { isDesktopShell } from "../platform";

/** A safety backup the desktop core makes of the whole database before a transaction's statements commit. */
export type SafetyBackup = "pre-delete";

export interface DbAdapter {
  /** "desktop" or "web"; informational only. */
  kind: "desktop" | "web";
  select(sql: string, params?: SqlParam[]): Promise<Row[]>;
  execute(sql: string, params?: SqlParam[]): Promise<ExecResult>;
  transaction(statements: Statement[]): Promise<ExecResult[]>;
  /**
   * `transaction` with the safety backup made first, in the same command: the desktop adapter only.
   * An adapter without it (the web edition's, or a wrapper that does not pass it on) cannot make the
   * backup, and the deletion that needs one is refused rather than run without it.
   */
  transactionAfterBackup?(statements: Statement[], safetyBackup: SafetyBackup): Promise<ExecResult[]>;
  /**
   * Settles once the writes answered so far are kept where they outlive the page: the web
   * edition's database answers a write before its file is in the browser store. None on the
   * desktop, whose writes are on the disk when they answer.
   */
  whenStored?(): Promise<void>;
}

export const NOT_INITIALISED = "Database not initialised";

let installed: DbAdapter | null = null;

export function setDatabase(adapter: DbAdapter): void {
  installed = adapter;
}

export function getDatabase(): DbAdapter {
  if (!installed) throw new Error(NOT_INITIALISED);
  return installed;
}

/** Only for tests: forget the installed adapter. */
export function resetDatabaseForTests(): void {
  installed = null;
}

type InvokeFn = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** The desktop adapter over the native commands db_select, db_execute and db_transaction. */
export async function createDesktopAdapter(loadInvoke?: () => Promise<InvokeFn>): Promise<DbAdapter> {
  const invoke: InvokeFn = loadInvoke ? await loadInvoke() : (shellInvoke as InvokeFn);
  const transaction = (statements: Statement[], safetyBackup?: SafetyBackup) =>
    invoke<ExecResult[]>("db_transaction", {
      statements: statements.map((s) => ({ sql: s.sql, params: s.params ?? [] })),
      ...(safetyBackup && { safetyBackup }),
    });
  return {
    kind: "desktop",
    select: (sql, params = []) => invoke<Row[]>("db_select", { sql, params }),
    execute: (sql, params = []) => invoke<ExecResult>("db_execute", { sql, params }),
    transaction: (statements) => transaction(statements),
    transactionAfterBackup: (statements, safetyBackup) => transaction(statements, safetyBackup),
  };
}
