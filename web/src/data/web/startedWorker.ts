// The database worker the page's head may have started before any of the page's modules arrived
// (public/start-database.js). Started there, the worker reads the stored file and loads its engine
// a tenth of a second sooner: the modules' download and evaluation no longer come first.

/** Where the head's script leaves what it started. */
export const STARTED_WORKER_GLOBAL = "quillbeeStartedDatabaseWorker";

/** What the head's script leaves on the window. */
export interface StartedWorker {
  worker: Worker;
  /** The name it was started with: it says which file the worker reads at once. */
  name: string;
  /** Set when the worker reported an error before the page took it over (its script failed to load). */
  failed: boolean;
}

type StartScope = { [STARTED_WORKER_GLOBAL]?: StartedWorker | null };

/**
 * The worker the head started, taken once: only when it carries the name the page would give its own
 * and has not failed. One the page cannot use (started for another file, as when this browser is set
 * to use an account the build does not name, or one whose script failed) is stopped, and null tells
 * the page to start its own, whose failures it then hears of.
 */
export function takeStartedWorker(name: string, scope: StartScope = globalThis as StartScope): Worker | null {
  const started = scope[STARTED_WORKER_GLOBAL];
  if (!started) return null;
  scope[STARTED_WORKER_GLOBAL] = null;
  if (started.name === name && !started.failed) return started.worker;
  started.worker.terminate();
  return null;
}
