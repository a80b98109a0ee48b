// The database worker's name, which also says which file it reads at once. A module of its own, with
// nothing of the page or the worker in it, since the build names the worker too (vite.config.ts).

/** The database worker's name; a name that goes on after it says which file to read at once. */
export const WORKER_NAME = "quillbee-database";

/**
 * The worker's name, carrying the key of the file the page will open first. A message would come
 * too late: the page hands a starting worker its messages only between its own tasks, and its
 * first tasks evaluate the screens, so the request would wait for them while the worker sits idle.
 */
export function workerNameFor(readAhead: string | null): string {
  return readAhead ? `${WORKER_NAME} ${readAhead}` : WORKER_NAME;
}

/** The key a worker of that name reads at once, or null. */
export function readAheadOf(name: string): string | null {
  return name.startsWith(`${WORKER_NAME} `) ? name.slice(WORKER_NAME.length + 1) : null;
}
