import { getDatabase, type ExecResult, type SqlParam, type Statement } from "./db";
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
 * Runs the statements (nulls dropped) in one transaction, then tells every query that reads the named
 * tables, and the activity feed, to re-read. A failure invalidates nothing.
 */
export async function transact(statements: (Statement | null)[], ...keys: string[]): Promise<ExecResult[]> {
  const list = statements.filter((s): s is Statement => s !== null);
  if (list.length === 0) return [];
  const results = await getDatabase().transaction(list);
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
