// The values, statements and statement references that cross the data layer, apart from any
// adapter: the web edition's database worker needs them without the rest of the data layer.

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

export const LATER_REFERENCE = "Statement references a later statement";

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
