// The database worker's script. Its first moments go to the read of the file the page opens first
// (its key comes with the worker's name): this script holds only that read, and the server and the
// engine load beside it. Requests that arrive meanwhile wait, in order, until the server takes them.

import { readAheadOf, type ChannelEnd } from "./databaseChannel";
import { webStore } from "./webStore";

/** What this script uses of the worker's global scope (the page's type library has no worker types). */
interface WorkerScope {
  name: string;
  postMessage(message: unknown, transfer: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
  removeEventListener(type: "message", listener: (event: MessageEvent) => void): void;
  reportError(error: unknown): void;
}

const scope = self as unknown as WorkerScope;
const readAhead = readAheadOf(scope.name);
const early = readAhead ? { key: readAhead, value: webStore.get(readAhead) } : null;
// Its failure is the opening's, once the page asks.
early?.value.catch(() => undefined);

const held: MessageEvent[] = [];
const hold = (event: MessageEvent) => held.push(event);
scope.addEventListener("message", hold);

/** The worker's end of the channel; the server's listener first hears what arrived before it. */
const end: ChannelEnd = {
  postMessage: (message, transfer) => scope.postMessage(message, transfer ?? []),
  addEventListener(type, listener) {
    scope.removeEventListener("message", hold);
    for (const event of held.splice(0)) listener(event);
    scope.addEventListener(type, listener);
  },
};

// The engine starts loading at once too, beside the server's modules rather than after them: its
// script, module and set-up take longer than the server's, and the read's arrival then takes the
// worker's thread for a while (the value is copied out of the store's message there).
import("./sqliteEngine").then(({ sqliteEngine }) => sqliteEngine().catch(() => undefined), () => undefined);
import("./databaseWorkerServer").then(
  ({ startServer }) => startServer(end, early),
  // A worker whose scripts cannot load is a worker that failed: the page hears of it as such.
  (e: unknown) => scope.reportError(e),
);
