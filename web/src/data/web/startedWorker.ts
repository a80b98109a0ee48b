// The database worker the page's head may have started before any of the page's modules arrived
// (public/start-database.js), which reads the first file for it too. Started there, the worker has the
// stored file and its engine sooner: the modules' download and evaluation no longer come first.

import { readAheadOf } from "./workerName";

/** Where the head's script leaves what it started. */
export const STARTED_WORKER_GLOBAL = "quillbeeStartedDatabaseWorker";

/** What the head's script leaves on the window. */
export interface StartedWorker {
  worker: Worker;
  /** The name the worker was started with: it says which file the worker reads at once. */
  name: string;
  /** Set when the worker reported an error before the page took it over (its script failed to load). */
  failed: boolean;
  /** Where the head reads the first file for the worker: settles once it has handed the bytes over or given up. */
  read?: Promise<void>;
}

type StartScope = { [STARTED_WORKER_GLOBAL]?: StartedWorker | null };

/**
 * The worker the head started, taken once: only when it reads at once the file the page wants read
 * (`readAhead`, or none) and has not failed. One the page cannot use (started for another file, as
 * when this browser is set to use an account the build does not name, or one whose script failed)
 * is stopped, and null tells the page to start its own, whose failures it then hears of.
 */
export function takeStartedWorker(readAhead: string | null, scope: StartScope = globalThis as StartScope): Worker | null {
  const started = scope[STARTED_WORKER_GLOBAL];
  if (!started) return null;
  scope[STARTED_WORKER_GLOBAL] = null;
  if (readAheadOf(started.name) === readAhead && !started.failed) return started.worker;
  started.worker.terminate();
  return null;
}

/**
 * Settles once the head has handed the worker the first file (or left it to the worker); null where
 * the head reads none. The page's own long work waits for it: the store hands a large value over in
 * pieces on the thread that asked for it, and each piece waits while that thread is busy.
 */
export function headReadHandedOver(scope: StartScope = globalThis as StartScope): Promise<void> | null {
  return scope[STARTED_WORKER_GLOBAL]?.read ?? null;
}
