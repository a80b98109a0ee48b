// The browser's key-value store of the web edition: IndexedDB database "quillbee", version 1, one
// object store "kv" with out-of-line keys. It keeps the users' database files, the sync bookkeeping,
// conflict and restore copies and cached material files, each under a key that begins with its kind
// and the user id ("db:<uid>", "sync:<uid>", …).

export const STORE_DATABASE = "quillbee";
export const STORE_VERSION = 1;
export const STORE_NAME = "kv";

export const NO_STORAGE = "This browser can’t store data (private browsing?).";
export const WRITE_CANCELLED = "Storage write was cancelled (device storage full?).";

/** The store's operations; the in-memory stand-in of tests has the same shape. */
export interface KeyValueStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  del(key: string): Promise<void>;
  /** Every key that begins with the prefix, in key order. */
  keys(prefix: string): Promise<string[]>;
}

/** The range of every key that begins with the prefix: from it up to it followed by U+FFFF. */
export function prefixRange(prefix: string): { lower: string; upper: string } {
  return { lower: prefix, upper: `${prefix}\uffff` };
}

function failure(error: DOMException | null | undefined, fallback: string): unknown {
  return error ?? new Error(fallback);
}

/** A store over the given IndexedDB factory; the database is opened once and the open shared. */
export function createWebStore(factory: () => IDBFactory): KeyValueStore {
  let opening: Promise<IDBDatabase> | null = null;

  const open = (): Promise<IDBDatabase> => {
    opening ??= new Promise<IDBDatabase>((resolve, reject) => {
      let request: IDBOpenDBRequest;
      try {
        request = factory().open(STORE_DATABASE, STORE_VERSION);
      } catch (e) {
        reject(e instanceof Error || e instanceof DOMException ? e : new Error(NO_STORAGE));
        return;
      }
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(STORE_NAME)) request.result.createObjectStore(STORE_NAME);
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(failure(request.error, NO_STORAGE));
    }).catch((e: unknown) => {
      // A later call tries again: the failure may have been passing (a blocked upgrade).
      opening = null;
      throw e;
    });
    return opening;
  };

  function run<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
    return open().then(
      (db) =>
        new Promise<T>((resolve, reject) => {
          const tx = db.transaction(STORE_NAME, mode);
          const request = work(tx.objectStore(STORE_NAME));
          tx.oncomplete = () => resolve(request.result);
          tx.onerror = () => reject(failure(tx.error ?? request.error, WRITE_CANCELLED));
          tx.onabort = () => reject(failure(tx.error, WRITE_CANCELLED));
        }),
    );
  }

  return {
    get: (key) => run("readonly", (s) => s.get(key)).then((v) => v ?? undefined),
    set: async (key, value) => {
      await run("readwrite", (s) => s.put(value, key));
    },
    del: async (key) => {
      await run("readwrite", (s) => s.delete(key));
    },
    keys: async (prefix) => {
      const { lower, upper } = prefixRange(prefix);
      const keys = await run("readonly", (s) => s.getAllKeys(IDBKeyRange.bound(lower, upper)));
      return keys.map(String);
    },
  };
}

/** A store in memory with the same key order, for tests and pages without IndexedDB. */
export function createMemoryStore(initial: Record<string, unknown> = {}): KeyValueStore & { data: Map<string, unknown> } {
  const data = new Map<string, unknown>(Object.entries(initial));
  return {
    data,
    get: async (key) => data.get(key),
    set: async (key, value) => {
      data.set(key, value);
    },
    del: async (key) => {
      data.delete(key);
    },
    keys: async (prefix) => {
      const { lower, upper } = prefixRange(prefix);
      return [...data.keys()].filter((k) => k >= lower && k <= upper).sort();
    },
  };
}

/** The page's store. */
export const webStore: KeyValueStore = createWebStore(() => {
  if (typeof indexedDB === "undefined") throw new Error(NO_STORAGE);
  return indexedDB;
});
