// Opening the web edition's data. With an account (the usual build) the sign-in gate decides whose
// data opens: `webCloudParts` hands `startWebCloud` this edition's storage, which opens the signed-in
// user's database with `openUserDatabase` and starts the sync around it. A build without a backend
// opens the data of one local user of this browser instead.

import type { SupabaseClient } from "@supabase/supabase-js";
import type { WebCloudParts } from "../../cloud";
import {
  clearLocalUserData,
  inspectDatabaseBytes,
  openWebDatabase,
  requestPersistentStorage,
  setWebVault,
  sqliteEngine,
  webStore,
  type WebDatabase,
} from "../../data/web";
import { configureWebEdition, createWebFiles, setFileOwner } from "../../platform";

/** The user id of the browser's own data in a build without an account. */
export const LOCAL_USER_ID = "local";

/** The user's database from the browser store ("db:<uid>"); Settings' exports read it too. */
export async function openUserDatabase(uid: string): Promise<WebDatabase> {
  const db = await openWebDatabase(`db:${uid}`);
  setWebVault(db);
  return db;
}

/** The browser's own data, in a build without an account: nothing else saves it when the page goes. */
export async function openLocalDatabase(win: Window = window): Promise<WebDatabase> {
  void requestPersistentStorage();
  const db = await openUserDatabase(LOCAL_USER_ID);
  flushWhenLeaving(db, win);
  return db;
}

/** Saves a pending change at once when the page is hidden or left, where a 250 ms wait could lose it. */
export function flushWhenLeaving(db: WebDatabase, win: Window = window): () => void {
  const flush = () => {
    db.flush().catch((e: unknown) => console.error("Saving failed", e));
  };
  const onVisibility = () => {
    if (win.document.visibilityState === "hidden") flush();
  };
  win.document.addEventListener("visibilitychange", onVisibility);
  win.addEventListener("pagehide", flush);
  return () => {
    win.document.removeEventListener("visibilitychange", onVisibility);
    win.removeEventListener("pagehide", flush);
  };
}

/**
 * This edition's storage for a signed-in account: the browser database and store, the check of
 * downloaded copies, the clearing at sign-out, and the material files in the account's bucket with
 * the browser store as their cache on this device.
 */
export function webCloudParts(client: SupabaseClient): WebCloudParts {
  configureWebEdition({
    files: createWebFiles({
      storage: client.storage,
      cache: { get: (key) => webStore.get(key), set: (key, value) => webStore.set(key, value), delete: (key) => webStore.del(key) },
    }),
  });
  return {
    client,
    store: webStore,
    openUserDatabase,
    inspectDatabaseBytes: async (bytes) => inspectDatabaseBytes(await sqliteEngine(), bytes),
    clearLocalUserData: (uid) => clearLocalUserData(uid),
    requestPersistentStorage: () => requestPersistentStorage(),
    setFileOwner,
  };
}
