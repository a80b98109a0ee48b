// The installed database. The desktop edition talks to the native SQL commands; the web edition
// installs its in-browser database. Screens never see the adapter directly: they use the helpers of
// this folder.

import { invoke as shellInvoke } from "../platform";

// The edition is the platform's to tell; the data layer hands it on with the adapter helpers.
export { isDesktopShell } from "../platform";

export type SqlValue = null | boolean | number | string;
export interface StatementRef {
  $ref: number;
}
export type SqlParam = SqlValue | StatementRef;

export interface ExecResult {
  changes: number;
  lastInsertId: number;
}

export interface Statement {
  sql: string;
  params?: SqlParam[];
}

export type Row = Record<string, unknown>;

export interface DbAdapter {
  /** "desktop" or "web"; informational only. */
  kind: "desktop" | "web";
  select(sql: string, params?: SqlParam[]): Promise<Row[]>;
  execute(sql: string, params?: SqlParam[]): Promise<ExecResult>;
  transaction(statements: Statement[]): Promise<ExecResult[]>;
}

export const NOT_INITIALISED = "Database not initialised";
export const LATER_REFERENCE = "Statement references a later statement";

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

export function ref(k: number): StatementRef {
  return { $ref: k };
}

export function isStatementRef(value: unknown): value is StatementRef {
  return (
    value !== null &&
    typeof value === "object" &&
    Object.keys(value).length === 1 &&
    typeof (value as StatementRef).$ref === "number"
  );
}

/** The parameters with each statement reference replaced by the lastInsertId it names. */
export function resolveRefs(params: SqlParam[] | undefined, results: ExecResult[]): SqlValue[] {
  return (params ?? []).map((p) => {
    if (!isStatementRef(p)) return p;
    const target = Number.isInteger(p.$ref) && p.$ref >= 0 ? results[p.$ref] : undefined;
    if (!target) throw new Error(LATER_REFERENCE);
    return target.lastInsertId;
  });
}

type InvokeFn = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** The desktop adapter over the native commands db_select, db_execute and db_transaction. */
export async function createDesktopAdapter(loadInvoke?: () => Promise<InvokeFn>): Promise<DbAdapter> {
  const invoke: InvokeFn = loadInvoke ? await loadInvoke() : (shellInvoke as InvokeFn);
  return {
    kind: "desktop",
    select: (sql, params = []) => invoke<Row[]>("db_select", { sql, params }),
    execute: (sql, params = []) => invoke<ExecResult>("db_execute", { sql, params }),
    transaction: (statements) =>
      invoke<ExecResult[]>("db_transaction", {
        statements: statements.map((s) => ({ sql: s.sql, params: s.params ?? [] })),
      }),
  };
}
