import { DESKTOP_ONLY } from "../platform";
import { getDatabase, type ExecResult, type SafetyBackup, type SqlParam, type Statement } from "./db";
import { activityRow, camelRow, NOW_SQL } from "./rows";
import { invalidate } from "./versions";

export async function select<T = Record<string, unknown>>(sql: string, params: SqlParam[] = []): Promise<T[]> {
  const rows = await getDatabase().select(sql, params);
  return rows.map((row) => camelRow<T>(row));
}

export async function one<T = Record<string, unknown>>(sql: string, params: SqlParam[] = []): Promise<T | null> {
  const rows = await select<T>(sql, params);
  return rows[0] ?? null;
}

/**
 * The statements with NUL characters taken out of their text values. Every title, name and text an
 * item is given reaches the database here, from whichever screen: a NUL typed or pasted into one
 * would be stored inside the text, where the database's length() and LIKE stop at it.
 */
export function withoutNulText(statements: Statement[]): Statement[] {
  const hasNul = (p: SqlParam | undefined) => typeof p === "string" && p.includes("\0");
  if (!statements.some((s) => s.params?.some(hasNul))) return statements;
  return statements.map((s) =>
    s.params?.some(hasNul) ? { ...s, params: s.params.map((p) => (hasNul(p) ? (p as string).replaceAll("\0", "") : p)) } : s,
  );
}

/**
 * Runs the statements (nulls dropped) in one transaction, then tells every query that reads the named
 * tables, and the activity feed, to re-read. A failure invalidates nothing.
 */
export async function transact(statements: (Statement | null)[], ...keys: string[]): Promise<ExecResult[]> {
  const list = withoutNulText(statements.filter((s): s is Statement => s !== null));
  if (list.length === 0) return [];
  const results = await getDatabase().transaction(list);
  invalidate(...keys, "activity");
  return results;
}

/**
 * `transact` with the desktop core's safety backup of the whole database made first, in the same
 * command: the core takes the copy, runs the statements while it flushes and checks it, and commits
 * them only once the backup is complete and on the device. A backup that fails commits nothing and
 * is the failure. Asked of a database that cannot make the backup (the web edition's), it refuses.
 * `committed` is told once the statements have committed, before the queries of `keys` re-read.
 */
export async function transactAfterBackup(
  safetyBackup: SafetyBackup,
  statements: Statement[],
  keys: readonly string[],
  committed?: () => void,
): Promise<ExecResult[]> {
  const db = getDatabase();
  if (!db.transactionAfterBackup) throw DESKTOP_ONLY;
  const results = await db.transactionAfterBackup(withoutNulText(statements), safetyBackup);
  // Before the re-reads: a screen that already knows what changed shows it in the same render.
  committed?.();
  invalidate(...keys, "activity");
  return results;
}

export function softDelete(table: string, id: number, summary: string): Promise<ExecResult[]> {
  return transact(
    [
      { sql: `UPDATE ${table} SET deleted_at = ${NOW_SQL} WHERE id = ?1`, params: [id] },
      activityRow("deleted", table, id, summary),
    ],
    table,
  );
}

export function restoreDeleted(table: string, id: number, summary: string): Promise<ExecResult[]> {
  return transact(
    [
      { sql: `UPDATE ${table} SET deleted_at = NULL WHERE id = ?1`, params: [id] },
      activityRow("restored", table, id, summary),
    ],
    table,
  );
}
