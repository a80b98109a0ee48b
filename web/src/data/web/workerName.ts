// The database worker's name, which also says which file it opens first and whether it reads that
// file itself. A module of its own, with nothing of the page or the worker in it, since the build
// names the worker too (vite.config.ts).

/** The database worker's name; a name that goes on after it says which file to read at once. */
export const WORKER_NAME = "quillbee-database";

/** The name of a database worker that takes that file's bytes from the page's head instead of reading it. */
export const FED_WORKER_NAME = "quillbee-database-fed";

/**
 * The worker's name, carrying the key of the file the page will open first. A message would come
 * too late: the page hands a starting worker its messages only between its own tasks, and its
 * first tasks evaluate the screens, so the request would wait for them while the worker sits idle.
 * `fedByHead`: the page's head reads the file and hands the worker its bytes.
 */
export function workerNameFor(readAhead: string | null, fedByHead = false): string {
  if (!readAhead) return WORKER_NAME;
  return `${fedByHead ? FED_WORKER_NAME : WORKER_NAME} ${readAhead}`;
}

/** The key a worker of that name opens first (reading it itself or taking it from the head), or null. */
export function readAheadOf(name: string): string | null {
  for (const prefix of [WORKER_NAME, FED_WORKER_NAME]) if (name.startsWith(`${prefix} `)) return name.slice(prefix.length + 1);
  return null;
}

/** Whether a worker of that name takes the file's bytes from the page's head. */
export function fedByHead(name: string): boolean {
  return name.startsWith(`${FED_WORKER_NAME} `);
}
