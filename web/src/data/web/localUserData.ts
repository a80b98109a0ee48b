// What the web edition keeps of a user in the browser store, and asking the browser to keep it.

import { webStore, type KeyValueStore } from "./webStore";

/** The kinds of key that carry a user id: "<kind>:<uid>" alone or followed by ":" and more. */
const USER_KEY_KINDS = ["db", "sync", "backup", "file"];

/** Whether the key is the user's: exactly "<kind>:<uid>" or under "<kind>:<uid>:". */
export function isUserKey(key: string, uid: string): boolean {
  return USER_KEY_KINDS.some((kind) => key === `${kind}:${uid}` || key.startsWith(`${kind}:${uid}:`));
}

/**
 * Deletes, one by one, every key of the user. A key that merely begins with the user's id (another
 * user whose id extends this one) is left alone.
 */
export async function clearLocalUserData(uid: string, store: KeyValueStore = webStore): Promise<void> {
  for (const kind of USER_KEY_KINDS) {
    const keys = await store.keys(`${kind}:${uid}`);
    for (const key of keys) if (isUserKey(key, uid)) await store.del(key);
  }
}

/** Workbox's name for the service worker's precache: the app's own pages and assets, for offline use. */
const APP_SHELL_CACHE = /^workbox-precache/;

/**
 * Deletes every cache of the page's Cache Storage but the service worker's app shell. The app keeps
 * no answer of the account there, but an older build's worker may have: whatever is there besides
 * the pages and assets could hold the account's data and goes at sign-out. A browser that does not
 * let the page reach Cache Storage (or fails to) keeps it.
 */
export async function clearAccountCaches(storage: Pick<CacheStorage, "keys" | "delete"> | undefined = globalThis.caches): Promise<void> {
  try {
    if (!storage) return;
    for (const name of await storage.keys()) if (!APP_SHELL_CACHE.test(name)) await storage.delete(name);
  } catch {
    // nothing more the page can remove
  }
}

interface StorageManagerLike {
  persisted?: () => Promise<boolean>;
  persist?: () => Promise<boolean>;
}

/** Asks the browser not to evict the store when it offers that and has not granted it yet. */
export async function requestPersistentStorage(
  storage: StorageManagerLike | undefined = typeof navigator === "undefined" ? undefined : navigator.storage,
): Promise<void> {
  try {
    if (!storage?.persist || !storage.persisted) return;
    if (await storage.persisted()) return;
    await storage.persist();
  } catch {
    // the browser keeps the store all the same, only less firmly
  }
}
