// The first file's bytes, read by the page's head and handed to the database worker. Taking in a
// 20 MB value from the browser store takes a third of a second or more on the thread that asks for it
// (the value is copied and decoded there twice), and on the database worker's thread that time came
// on top of the engine's load and warm-up. The page's head asks for it before anything else has
// started, while its own thread has nothing else to do (the page shows nothing before the
// application's first render), and the bytes then move to the database worker whole, without a copy.
//
// The head (public/start-database.js) starts the worker and joins the two with a channel, sending the
// worker one port (its name says to expect it); should the head's read fail or be impossible, it
// says so instead, and the worker reads the file itself and reports what went wrong in its own terms.

/** What the page's head tells the database worker: the port its read will come on, or that the worker must read the file itself. */
export type HeadNotice = { readPort: MessagePort } | { readFailed: true };

/** The read as the head posts it on the port: the value, or that it failed. */
export type HeadRead = { ok: true; value: unknown } | { ok: false };

export function isHeadNotice(data: unknown): data is HeadNotice {
  if (typeof data !== "object" || data === null) return false;
  if ("readFailed" in data) return data.readFailed === true;
  // The page's requests carry an id and a request, never a port.
  const port = "readPort" in data ? (data.readPort as { postMessage?: unknown } | null) : null;
  return typeof port?.postMessage === "function";
}

/**
 * The database worker's side: `value` settles with what the head read, or with the worker's own
 * read (`readOwn`) once the head says its read failed. `notice` takes each message that arrives from
 * the page and answers whether it was the head's.
 */
export function readFromHead(readOwn: () => Promise<unknown>): { value: Promise<unknown>; notice: (data: unknown) => boolean } {
  let settled = false;
  let settle: (outcome: Promise<unknown>) => void = () => undefined;
  const value = new Promise<unknown>((resolve) => (settle = resolve));
  const take = (outcome: () => Promise<unknown>) => {
    if (settled) return;
    settled = true;
    settle(outcome());
  };
  return {
    value,
    notice(data) {
      if (!isHeadNotice(data)) return false;
      if ("readFailed" in data) take(readOwn);
      else {
        const port = data.readPort;
        port.onmessage = (event: MessageEvent) => {
          const read = event.data as HeadRead;
          port.close();
          take(read.ok ? () => Promise.resolve(read.value) : readOwn);
        };
      }
      return true;
    },
  };
}
