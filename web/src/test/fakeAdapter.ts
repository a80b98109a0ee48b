// A recording fake adapter for tests of code that writes through the data layer.

import type { DbAdapter, ExecResult, Row, SqlParam, Statement } from "../data/db";

export interface FakeCall {
  op: "select" | "execute" | "transaction";
  sql?: string;
  params?: SqlParam[];
  statements?: Statement[];
}

export function fakeAdapter(
  answer: (call: FakeCall) => unknown = (call) =>
    call.op === "select" ? [] : call.op === "execute" ? { changes: 1, lastInsertId: 1 } : [],
): DbAdapter & { calls: FakeCall[] } {
  const calls: FakeCall[] = [];
  const respond = async <T,>(call: FakeCall): Promise<T> => {
    calls.push(call);
    const value = answer(call);
    if (value instanceof Error || typeof value === "string") throw value;
    return value as T;
  };
  return {
    kind: "desktop",
    calls,
    select: (sql, params = []) => respond<Row[]>({ op: "select", sql, params }),
    execute: (sql, params = []) => respond<ExecResult>({ op: "execute", sql, params }),
    transaction: (statements) => respond<ExecResult[]>({ op: "transaction", statements }),
  };
}
