// What the entity modules share: the moment stamp, the options of an insert, and text helpers.
import type { Statement } from "../db";

/** The moment the interface stamps on a row: UTC, whole seconds. */
export function utcNow(at: Date = new Date()): string {
  return at.toISOString().replace(/\.\d{3}Z$/, "Z");
}

export function emptyAsNull(value: string | null | undefined): string | null {
  return value === undefined || value === null || value === "" ? null : value;
}

/** The search text as a LIKE pattern that matches it literally anywhere. */
export function containsPattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
}

export interface InsertOptions {
  /** Stamped as the completion time when the new work carries a mark. */
  now?: string;
  /** More statements for the same transaction (an editor's draft removal). */
  alongside?: readonly Statement[];
}
