// Opening the web edition's data. With an account (the usual build) the sign-in gate decides whose
// data opens: `webCloudParts` hands `startWebCloud` this edition's storage, which opens the signed-in
// user's database with `openUserDatabase` and starts the sync around it. A build without a backend
// opens the data of one local user of this browser instead.

import type { SupabaseClient } from "@supabase/supabase-js";
import type { WebCloudParts } from "../../cloud";
import type { Inspection } from "../../data/web/inspectDatabaseBytes";
import { clearAccountCaches, clearLocalUserData, requestPersistentStorage } from "../../data/web/localUserData";
import type { WebDatabase } from "../../data/web/webDatabase";
import { setWebVault } from "../../data/web/webExport";
import { webStore } from "../../data/web/webStore";
import { databaseWorker } from "../../data/web/workerDatabase";
import { configureWebEdition, createWebFiles, setFileOwner } from "../../platform";
import { onFirstGesture } from "../../lib/firstGesture";
import { LOCAL_USER_ID } from "./localUser";

export { LOCAL_USER_ID };

/**
 * The user's database from the browser store ("db:<uid>"); Settings' exports read it too. It lives
 * in the database worker, so that a long query or opening a large file never freezes the page; a
 * browser without module workers keeps it in the page.
 */
export async function openUserDatabase(uid: string): Promise<WebDatabase> {
  const worker = databaseWorker();
  const db = worker ? await worker.open(`db:${uid}`) : await (await import("../../data/web/webDatabase")).openWebDatabase(`db:${uid}`);
  setWebVault(db);
  return db;
}

/** A database whose copy of an older file may still be on its way (`copied` settles with it). */
export type StartedDatabase = WebDatabase & { copied?: Promise<void> };

async function localUserDatabase(started: Promise<StartedDatabase> | null): Promise<StartedDatabase> {
  if (!started) return openUserDatabase(LOCAL_USER_ID);
  const db = await started;
  setWebVault(db);
  return db;
}

/** The check of a file from outside, where the user's database runs. */
async function inspectBytes(bytes: Uint8Array): Promise<Inspection> {
  const worker = databaseWorker();
  if (worker) return worker.inspect(bytes);
  const [{ inspectDatabaseBytes }, { sqliteEngine }] = await Promise.all([
    import("../../data/web/inspectDatabaseBytes"),
    import("../../data/web/sqliteEngine"),
  ]);
  return inspectDatabaseBytes(await sqliteEngine(), bytes);
}

/**
 * The browser's own data, in a build without an account (an opening already started, or a new
 * one): nothing else saves it when the page goes.
 */
export async function openLocalDatabase(win: Window = window, started: Promise<StartedDatabase> | null = null): Promise<StartedDatabase> {
  const db = await localUserDatabase(started);
  // asked where the student acts: Firefox settles the request only once its prompt is answered
  onFirstGesture(win, () => void requestPersistentStorage());
  flushWhenLeaving(db, win);
  return db;
}

/**
 * Saves a pending change at once when the page is hidden or left, where a 250 ms wait could lose it.
 * The database worker stops as the page goes: the flush is sent as soon as the page is asked to go
 * (beforeunload), which gives the worker the time a reload or another address takes to arrive.
 */
export function flushWhenLeaving(db: WebDatabase, win: Window = window): () => void {
  const flush = () => {
    db.flush().catch((e: unknown) => console.error("Saving failed", e));
  };
  const onVisibility = () => {
    if (win.document.visibilityState === "hidden") flush();
  };
  win.document.addEventListener("visibilitychange", onVisibility);
  win.addEventListener("pagehide", flush);
  win.addEventListener("beforeunload", flush);
  return () => {
    win.removeEventListener("beforeunload", flush);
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
    inspectDatabaseBytes: inspectBytes,
    clearLocalUserData: async (uid) => {
      await clearLocalUserData(uid);
      await clearAccountCaches();
    },
    requestPersistentStorage: () => requestPersistentStorage(),
    setFileOwner,
  };
}
