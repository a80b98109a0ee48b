// The database worker's script. Its first moments go to the read of the file the page opens first
// (its key comes with the worker's name): this script holds only that read, and the server and the
// engine load beside it. Requests that arrive meanwhile wait, in order, until the server takes them.
// A worker the page's head started takes the bytes the head read instead (./readHandover); the
// head's notices never reach the server.

import { fedByHead, readAheadOf, type ChannelEnd } from "./databaseChannel";
import { readFromHead } from "./readHandover";
import { webStore } from "./webStore";

/** What this script uses of the worker's global scope (the page's type library has no worker types). */
interface WorkerScope {
  name: string;
  postMessage(message: unknown, transfer: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
  reportError(error: unknown): void;
}

const scope = self as unknown as WorkerScope;
const readAhead = readAheadOf(scope.name);
const fed = readAhead && fedByHead(scope.name) ? readFromHead(() => webStore.get(readAhead)) : null;
const early = readAhead ? { key: readAhead, value: fed ? fed.value : webStore.get(readAhead) } : null;
// Its failure is the opening's, once the page asks.
early?.value.catch(() => undefined);

const held: MessageEvent[] = [];
let server: ((event: MessageEvent) => void) | null = null;
scope.addEventListener("message", (event) => {
  if (fed?.notice(event.data)) return;
  if (server) server(event);
  else held.push(event);
});

/** The worker's end of the channel; the server's listener first hears what arrived before it. */
const end: ChannelEnd = {
  postMessage: (message, transfer) => scope.postMessage(message, transfer ?? []),
  addEventListener(_type, listener) {
    for (const event of held.splice(0)) listener(event);
    server = listener;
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
