// Write activity for the sidebar's status line: how many writes are under way, when the last one
// succeeded and why the last one failed.

import { useSyncExternalStore } from "react";
import type { SaveActivity } from "../platform";
import { flushAllAutosaves } from "./autosave";
import { keepWritesAhead } from "./keptEdits";
import type { DbAdapter, SafetyBackup, Statement } from "./db";
import { errorMessage } from "./errors";
import { noteWrite } from "./writeCapture";

export interface SaveState {
  pending: number;
  lastSavedAt: number | null;
  lastError: string | null;
}

const INITIAL: SaveState = { pending: 0, lastSavedAt: null, lastError: null };

let state: SaveState = INITIAL;
const listeners = new Set<() => void>();

function update(next: SaveState): void {
  state = next;
  for (const listener of [...listeners]) listener();
}

export function getSaveState(): SaveState {
  return state;
}

export function subscribeSaveState(listener: () => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

/** Only for tests. */
export function resetSaveStateForTests(): void {
  update(INITIAL);
}

/**
 * Counts one write while it is under way. A write is saved only once it is stored (`stored`, where
 * the database answers before that): until then it still counts, and the status line goes on saying
 * "Saving…" rather than that all changes are saved. The caller has the write's answer at once.
 */
async function tracked<T>(run: () => Promise<T>, now: () => number, stored?: () => Promise<void>): Promise<T> {
  update({ ...state, pending: state.pending + 1 });
  const failed = (e: unknown) => update({ ...state, pending: state.pending - 1, lastError: errorMessage(e) });
  let result: T;
  try {
    result = await run();
  } catch (e) {
    failed(e);
    throw e;
  }
  const saved = () => update({ pending: state.pending - 1, lastSavedAt: now(), lastError: null });
  if (stored) stored().then(saved, failed);
  else saved();
  return result;
}

/**
 * The adapter with its writes counted, and told to the saves that keep what they write until it is
 * stored (`captureWrites`); reads pass through untracked.
 */
export function trackSaves(adapter: DbAdapter, now: () => number = Date.now): DbAdapter {
  const stored = adapter.whenStored && (() => adapter.whenStored!());
  return {
    kind: adapter.kind,
    select: (sql, params) => adapter.select(sql, params),
    execute: (sql, params) => {
      noteWrite([{ sql, params }]);
      return tracked(() => adapter.execute(sql, params), now, stored);
    },
    transaction: (statements) => {
      noteWrite(statements);
      return tracked(() => adapter.transaction(statements), now, stored);
    },
    ...(adapter.transactionAfterBackup && {
      transactionAfterBackup: (statements: Statement[], safetyBackup: SafetyBackup) =>
        tracked(() => adapter.transactionAfterBackup!(statements, safetyBackup), now),
    }),
  };
}

export function useSaveState(): SaveState {
  return useSyncExternalStore(subscribeSaveState, getSaveState, getSaveState);
}

/** The page's unsaved work as the window sees it when it closes: every editor's pending save, then
 * the writes under way. */
export const pageSaveActivity: SaveActivity = {
  flush: () => {
    // From here on the page may end at any moment, before a save under way has answered.
    keepWritesAhead();
    return flushAllAutosaves();
  },
  pending: () => state.pending,
  subscribe: subscribeSaveState,
};
