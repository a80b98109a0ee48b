// The page's half of the channel: web edition databases that live in the database worker, behind
// the same `WebDatabase` the page used when the engine ran beside the screens. Queries no longer
// hold up the page while they run, and opening a large file does not freeze it.

import type { ExecResult, Row } from "../statements";
import type { Answer, ChannelEnd, Request, ToPage } from "./databaseChannel";
import { decodeFailure, workerNameFor } from "./databaseChannel";
import type { Inspection } from "./inspectDatabaseBytes";
import type { ChangeListener, WebDatabase } from "./webDatabase";
import { takeStartedWorker } from "./startedWorker";
import workerUrl from "virtual:database-worker-url";

export const WORKER_STOPPED = "The database stopped working. Reload the page.";

export interface OpenRequest {
  saveDelayMs?: number;
  /**
   * Answer once the database can be used, before the copy of an older file is stored; the
   * database's `copied` then tells how the copy went (no save of the key runs before it lands).
   */
  beforeCopy?: boolean;
}

export interface DatabaseWorker {
  open(key: string, options?: OpenRequest): Promise<WorkerDatabase>;
  inspect(bytes: Uint8Array): Promise<Inspection>;
}

export interface WorkerDatabase extends WebDatabase {
  /** Saves what is pending and closes the database in the worker; the handle answers nothing after. */
  close(): Promise<void>;
  /** Settles once the copy of an older file is stored; its failure is the opening's failure. */
  copied: Promise<void>;
}

/** The page's client over one end of the channel (a Worker, or a MessagePort in tests). */
export function databaseClient(end: ChannelEnd, watchFailure?: (fail: () => void) => void): DatabaseWorker {
  const pending = new Map<number, { resolve: (value: Answer) => void; reject: (e: unknown) => void }>();
  const listeners = new Map<number, Set<ChangeListener>>();
  // The copy's outcome can arrive before the opening's answer has been taken in.
  const copies = new Map<number, { settle?: (failure: unknown) => void; outcome?: { failure: unknown } }>();
  const copyOf = (handle: number) => {
    let entry = copies.get(handle);
    if (!entry) copies.set(handle, (entry = {}));
    return entry;
  };
  let nextId = 1;
  let broken = false;

  end.addEventListener("message", (event: MessageEvent) => {
    const message = event.data as ToPage;
    if ("change" in message) {
      for (const listener of [...(listeners.get(message.change) ?? [])]) listener();
      return;
    }
    if ("copied" in message) {
      const entry = copyOf(message.copied);
      const failure = message.failure ? decodeFailure(message.failure) : null;
      if (entry.settle) entry.settle(failure);
      else entry.outcome = { failure };
      return;
    }
    const waiting = pending.get(message.id);
    if (!waiting) return;
    pending.delete(message.id);
    if (message.ok) waiting.resolve(message.value);
    else waiting.reject(decodeFailure(message.failure));
  });

  // A worker that failed to load or died answers nothing again: every waiting call fails at once.
  watchFailure?.(() => {
    broken = true;
    for (const waiting of pending.values()) waiting.reject(new Error(WORKER_STOPPED));
    pending.clear();
    for (const entry of copies.values()) entry.settle?.(new Error(WORKER_STOPPED));
  });

  function call<T extends Answer>(request: Request): Promise<T> {
    if (broken) return Promise.reject(new Error(WORKER_STOPPED));
    const id = nextId++;
    return new Promise<T>((resolve, reject) => {
      pending.set(id, { resolve: resolve as (value: Answer) => void, reject });
      end.postMessage({ id, request });
    });
  }

  const copiedPromise = (handle: number): Promise<void> => {
    const copied = new Promise<void>((resolve, reject) => {
      const entry = copyOf(handle);
      const settle = (failure: unknown) => {
        copies.delete(handle);
        if (failure === null) resolve();
        else reject(failure);
      };
      if (entry.outcome) settle(entry.outcome.failure);
      else entry.settle = settle;
    });
    copied.catch(() => undefined);
    return copied;
  };

  const handleFor = (handle: number, key: string): WorkerDatabase => {
    const own = new Set<ChangeListener>();
    listeners.set(handle, own);
    return {
      copied: copiedPromise(handle),
      kind: "web",
      key,
      select: (sql, params = []) => call<Row[]>({ op: "select", handle, sql, params }),
      execute: (sql, params = []) => call<ExecResult>({ op: "execute", handle, sql, params }),
      transaction: (statements) =>
        call<ExecResult[]>({ op: "transaction", handle, statements: statements.map((s) => ({ sql: s.sql, params: s.params ?? [] })) }),
      exportBytes: () => call<Uint8Array>({ op: "exportBytes", handle }),
      // The caller keeps its bytes (a conflict copy may be made of them): the worker gets a copy.
      replace: async (bytes) => void (await call<null>({ op: "replace", handle, bytes })),
      flush: async () => void (await call<null>({ op: "flush", handle })),
      whenStored: async () => void (await call<null>({ op: "whenStored", handle })),
      onChange(listener) {
        own.add(listener);
        return () => own.delete(listener);
      },
      inspect: (bytes) => call<Inspection>({ op: "inspect", bytes }),
      async close() {
        listeners.delete(handle);
        await call<null>({ op: "close", handle });
      },
    };
  };

  return {
    async open(key, options = {}) {
      const handle = await call<number>({ op: "open", key, saveDelayMs: options.saveDelayMs, beforeCopy: options.beforeCopy });
      return handleFor(handle, key);
    },
    inspect: (bytes) => call<Inspection>({ op: "inspect", bytes }),
  };
}

let shared: DatabaseWorker | null = null;

/**
 * The page's one database worker, started on first use; none where the browser has no module
 * workers (the page then keeps the engine itself). `readAhead`, given to the call that starts it,
 * is the key of the file the page will open first: the worker starts reading it at once. The
 * worker the page's head started already is the one, when it is the same.
 */
export function databaseWorker(readAhead: string | null = null): DatabaseWorker | null {
  if (shared) return shared;
  if (typeof Worker === "undefined") return null;
  const name = workerNameFor(readAhead);
  let worker: Worker;
  try {
    worker = takeStartedWorker(readAhead) ?? new Worker(workerUrl, { type: "module", name });
  } catch {
    return null;
  }
  shared = databaseClient(worker, (fail) => {
    worker.addEventListener("error", () => fail());
    worker.addEventListener("messageerror", () => fail());
  });
  return shared;
}
