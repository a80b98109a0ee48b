// The page's half of the channel: web edition databases that live in the database worker, behind
// the same `WebDatabase` the page used when the engine ran beside the screens. Queries no longer
// hold up the page while they run, and opening a large file does not freeze it.

import type { ExecResult, Row } from "../statements";
import type { Answer, ChannelEnd, Request, ToPage } from "./databaseChannel";
import { decodeFailure } from "./databaseChannel";
import type { Inspection } from "./inspectDatabaseBytes";
import type { ChangeListener, WebDatabase } from "./webDatabase";

export const WORKER_STOPPED = "The database stopped working. Reload the page.";

export interface DatabaseWorker {
  open(key: string, options?: { saveDelayMs?: number }): Promise<WorkerDatabase>;
  inspect(bytes: Uint8Array): Promise<Inspection>;
}

export interface WorkerDatabase extends WebDatabase {
  /** Saves what is pending and closes the database in the worker; the handle answers nothing after. */
  close(): Promise<void>;
}

/** The page's client over one end of the channel (a Worker, or a MessagePort in tests). */
export function databaseClient(end: ChannelEnd, watchFailure?: (fail: () => void) => void): DatabaseWorker {
  const pending = new Map<number, { resolve: (value: Answer) => void; reject: (e: unknown) => void }>();
  const listeners = new Map<number, Set<ChangeListener>>();
  let nextId = 1;
  let broken = false;

  end.addEventListener("message", (event: MessageEvent) => {
    const message = event.data as ToPage;
    if ("change" in message) {
      for (const listener of [...(listeners.get(message.change) ?? [])]) listener();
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
  });

  function call<T extends Answer>(request: Request): Promise<T> {
    if (broken) return Promise.reject(new Error(WORKER_STOPPED));
    const id = nextId++;
    return new Promise<T>((resolve, reject) => {
      pending.set(id, { resolve: resolve as (value: Answer) => void, reject });
      end.postMessage({ id, request });
    });
  }

  const handleFor = (handle: number, key: string): WorkerDatabase => {
    const own = new Set<ChangeListener>();
    listeners.set(handle, own);
    return {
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
      const handle = await call<number>({ op: "open", key, saveDelayMs: options.saveDelayMs });
      return handleFor(handle, key);
    },
    inspect: (bytes) => call<Inspection>({ op: "inspect", bytes }),
  };
}

let shared: DatabaseWorker | null = null;

/**
 * The page's one database worker, started on first use; none where the browser has no module
 * workers (the page then keeps the engine itself).
 */
export function databaseWorker(): DatabaseWorker | null {
  if (shared) return shared;
  if (typeof Worker === "undefined") return null;
  let worker: Worker;
  try {
    worker = new Worker(new URL("./databaseWorkerEntry.ts", import.meta.url), { type: "module", name: "quillbee-database" });
  } catch {
    return null;
  }
  shared = databaseClient(worker, (fail) => {
    worker.addEventListener("error", () => fail());
    worker.addEventListener("messageerror", () => fail());
  });
  return shared;
}
