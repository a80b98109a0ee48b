// Opening the web edition's data. The account's sign-in gate is the place that decides whose data
// opens (it calls `openUserDatabase` with the signed-in user's id and starts the sync around it);
// until a gate is installed, the edition opens the data of one local user of this browser.

import { openWebDatabase, requestPersistentStorage, setWebVault, type WebDatabase } from "../../data/web";

/** The user id of the browser's own data while no account is signed in. */
export const LOCAL_USER_ID = "local";

/** The user's database from the browser store ("db:<uid>"), saved again whenever the page is hidden or left. */
export async function openUserDatabase(uid: string, win: Window = window): Promise<WebDatabase> {
  void requestPersistentStorage();
  const db = await openWebDatabase(`db:${uid}`);
  setWebVault(db);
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
