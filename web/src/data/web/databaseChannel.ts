// What the page and the database worker say to each other. The worker owns the engine and every
// open database; the page holds only handles. Each request carries an id that its answer repeats;
// a database's change notices travel on the same channel ahead of the answer of the write that
// caused them, so a listener has run before that write's promise settles, as it does in the page.

import type { ExecResult, Row, SqlParam, Statement } from "../statements";
import type { Inspection } from "./inspectDatabaseBytes";

export type Request =
  | { op: "open"; key: string; saveDelayMs?: number; beforeCopy?: boolean }
  | { op: "select"; handle: number; sql: string; params: SqlParam[] }
  | { op: "execute"; handle: number; sql: string; params: SqlParam[] }
  | { op: "transaction"; handle: number; statements: Statement[] }
  | { op: "exportBytes"; handle: number }
  | { op: "replace"; handle: number; bytes: Uint8Array }
  | { op: "flush"; handle: number }
  | { op: "whenStored"; handle: number }
  | { op: "close"; handle: number }
  | { op: "inspect"; bytes: Uint8Array };

export type Answer = number | Row[] | ExecResult | ExecResult[] | Uint8Array | Inspection | null;

/**
 * A failure as it crosses the channel. The data layer's failures are plain texts (the engine's
 * message, "Statement not allowed", the migration texts) and must arrive as texts, since screens
 * show them as they come; anything else arrives as an Error with its message.
 */
export type Failure = { text: string } | { message: string };

export type ToPage =
  | { id: number; ok: true; value: Answer }
  | { id: number; ok: false; failure: Failure }
  | { change: number }
  /** How the copy of an older file went, for a database opened before its copy was stored. */
  | { copied: number; failure?: Failure };

export type ToWorker = { id: number; request: Request };

export function encodeFailure(e: unknown): Failure {
  if (typeof e === "string") return { text: e };
  if (e instanceof Error || e instanceof DOMException) return { message: e.message };
  return { message: String(e) };
}

export function decodeFailure(f: Failure): unknown {
  return "text" in f ? f.text : new Error(f.message);
}

/** The side of a channel each end holds: a worker, the worker's own scope, or a MessagePort. */
export interface ChannelEnd {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
}

export { fedByHead, readAheadOf, WORKER_NAME, workerNameFor } from "./workerName";
