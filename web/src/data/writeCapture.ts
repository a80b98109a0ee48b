// The writes a save hands to the database, as statements: what an edit that has not reached the
// database yet is kept as, so that it can be written again after the program has ended. Saves hand
// their write over before their first await, so the writes of a call are those made while it runs.

import type { Statement } from "./statements";

let recording: Statement[][] | null = null;

/** Called by the installed adapter with every write it is handed (one list per transaction). */
export function noteWrite(statements: readonly Statement[]): void {
  recording?.push(statements.map((s) => ({ sql: s.sql, params: s.params ?? [] })));
}

/** Runs `run` and answers its result with the writes it handed to the database while it ran. */
export function captureWrites<T>(run: () => T): { result: T; writes: Statement[][] } {
  const outer = recording;
  const writes: Statement[][] = [];
  recording = writes;
  try {
    return { result: run(), writes };
  } finally {
    recording = outer;
    outer?.push(...writes);
  }
}
