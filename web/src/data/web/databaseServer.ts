// The worker's half of the channel: it opens the web edition's databases over the browser store and
// answers the page's requests. Each request starts as it arrives: a database does its work before
// its first wait (only saves and opening wait on the store), so requests take effect in the order
// the page sent them, as the page's own calls did when the engine lived there.

import type { Answer, ChannelEnd, Request, ToPage, ToWorker } from "./databaseChannel";
import { encodeFailure } from "./databaseChannel";
import { inspectDatabaseBytes } from "./inspectDatabaseBytes";
import { sqliteEngine } from "./sqliteEngine";
import { openWebDatabase, type OpenOptions, type OwnedWebDatabase } from "./webDatabase";

export const NO_SUCH_DATABASE = "This data is no longer open. Reload the page.";

/** A read of a key already under way when the server starts (the worker's script begins it). */
export interface EarlyRead {
  key: string;
  value: Promise<unknown>;
}

export interface ServeOptions extends Pick<OpenOptions, "store" | "migrations" | "storeCopy" | "storeFile"> {
  /** The read of the file the page is about to open, begun before its request arrives: the first opening of that key takes it. */
  early?: EarlyRead | null;
}

export function serveDatabases(end: ChannelEnd, options: ServeOptions = {}): void {
  const { early: begun, ...openOptions } = options;
  const open = new Map<number, { db: OwnedWebDatabase; stop: () => void }>();
  let nextHandle = 1;
  let early = begun ?? null;
  /** The read already under way for the key, taken once. */
  const readFor = (key: string): Promise<unknown> | undefined => {
    if (early?.key !== key) return undefined;
    const { value } = early;
    early = null;
    return value;
  };

  const database = (handle: number): OwnedWebDatabase => {
    const entry = open.get(handle);
    if (!entry) throw NO_SUCH_DATABASE;
    return entry.db;
  };

  const answer = async (request: Request): Promise<Answer> => {
    switch (request.op) {
      case "open": {
        const db = await openWebDatabase(request.key, {
          ...openOptions,
          saveDelayMs: request.saveDelayMs,
          beforeCopy: request.beforeCopy,
          stored: readFor(request.key),
        });
        const handle = nextHandle++;
        const stop = db.onChange(() => end.postMessage({ change: handle } satisfies ToPage));
        open.set(handle, { db, stop });
        db.copied.then(
          () => end.postMessage({ copied: handle } satisfies ToPage),
          (e: unknown) => end.postMessage({ copied: handle, failure: encodeFailure(e) } satisfies ToPage),
        );
        return handle;
      }
      case "select":
        return database(request.handle).select(request.sql, request.params);
      case "execute":
        return database(request.handle).execute(request.sql, request.params);
      case "transaction":
        return database(request.handle).transaction(request.statements);
      case "exportBytes":
        return database(request.handle).exportBytes();
      case "replace":
        await database(request.handle).replace(request.bytes);
        return null;
      case "flush":
        await database(request.handle).flush();
        return null;
      case "whenStored":
        await database(request.handle).whenStored();
        return null;
      case "close": {
        const entry = open.get(request.handle);
        if (!entry) return null;
        open.delete(request.handle);
        entry.stop();
        // What the page wrote last is saved before the database goes.
        await entry.db.flush();
        entry.db.close();
        return null;
      }
      case "inspect":
        return inspectDatabaseBytes(await sqliteEngine(), request.bytes);
    }
  };

  end.addEventListener("message", (event: MessageEvent) => {
    const { id, request } = event.data as ToWorker;
    void (async () => {
      try {
        const value = await answer(request);
        // A file's bytes go to the page without a copy: the worker keeps none of them.
        // (Only a buffer of its own: a view into the engine's memory must be copied.)
        const own = value instanceof Uint8Array && value.byteOffset === 0 && value.byteLength === value.buffer.byteLength;
        const transfer = own ? [value.buffer as ArrayBuffer] : [];
        end.postMessage({ id, ok: true, value } satisfies ToPage, transfer);
      } catch (e) {
        end.postMessage({ id, ok: false, failure: encodeFailure(e) } satisfies ToPage);
      }
    })();
  });
}
