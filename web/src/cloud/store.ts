// The browser store: one IndexedDB database "quillbee" with the object store "kv". Both editions keep
// the sync bookkeeping ("sync:<uid>") and the local copies ("backup:<uid>:…") here; the web edition
// also its database. Tests use the in-memory store of the same shape.

export type StoreValue = Uint8Array | Blob | Record<string, unknown> | unknown;

export interface KvStore {
  get<T = unknown>(key: string): Promise<T | undefined>;
  set(key: string, value: StoreValue): Promise<void>;
  del(key: string): Promise<void>;
  /** Every key that begins with the prefix. */
  keys(prefix: string): Promise<string[]>;
}

const NO_STORAGE = "This browser can’t store data (private browsing?).";
const CANCELLED = "Storage write was cancelled (device storage full?).";

export function createIdbStore(name = "quillbee", storeName = "kv", factory: () => IDBFactory = () => indexedDB): KvStore {
  let opening: Promise<IDBDatabase> | null = null;
  const open = () =>
    (opening ??= new Promise<IDBDatabase>((done, failed) => {
      let request: IDBOpenDBRequest;
      try {
        request = factory().open(name, 1);
      } catch (e) {
        failed(e instanceof Error ? e : new Error(NO_STORAGE));
        return;
      }
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(storeName)) request.result.createObjectStore(storeName);
      };
      request.onsuccess = () => done(request.result);
      request.onerror = () => failed(request.error ?? new Error(NO_STORAGE));
    }).catch((e: unknown) => {
      opening = null;
      throw e;
    }));

  async function run<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest): Promise<T> {
    const db = await open();
    return new Promise<T>((done, failed) => {
      const tx = db.transaction(storeName, mode);
      const request = work(tx.objectStore(storeName));
      tx.oncomplete = () => done(request.result as T);
      tx.onerror = () => failed(tx.error ?? request.error ?? new Error(NO_STORAGE));
      tx.onabort = () => failed(tx.error ?? new Error(CANCELLED));
    });
  }

  return {
    get: <T,>(key: string) => run<T | undefined>("readonly", (s) => s.get(key)),
    set: async (key, value) => void (await run("readwrite", (s) => s.put(value, key))),
    del: async (key) => void (await run("readwrite", (s) => s.delete(key))),
    keys: async (prefix) =>
      (await run<IDBValidKey[]>("readonly", (s) => s.getAllKeys(IDBKeyRange.bound(prefix, `${prefix}\uffff`)))).map(String),
  };
}

export function createMemoryStore(initial: Record<string, unknown> = {}): KvStore & { data: Map<string, unknown> } {
  const data = new Map<string, unknown>(Object.entries(initial));
  return {
    data,
    get: async <T,>(key: string) => data.get(key) as T | undefined,
    set: async (key, value) => void data.set(key, value),
    del: async (key) => void data.delete(key),
    keys: async (prefix) => [...data.keys()].filter((k) => k.startsWith(prefix)).sort(),
  };
}

let shared: KvStore | null = null;

/** The page's browser store, opened on first use. */
export function webStore(): KvStore {
  return (shared ??= createIdbStore());
}

/** Only for tests and for the web edition's own store: replaces the page's store. */
export function setWebStore(store: KvStore | null): void {
  shared = store;
}
