// Opening a signed-in user's data in the web edition: the browser database, the engine, and the page
// events that start a sync. The web edition's own storage pieces are handed in, so the account code
// stays apart from how the browser database is built.

import type { SupabaseClient } from "@supabase/supabase-js";
import { setDatabase, trackSaves, type DbAdapter } from "../data";
import { vaultBackend, type VaultBackend } from "./backend";
import { forgetProviderTokens } from "./connections";
import {
  deleteCloudFiles,
  resumeAfterFailedDelete,
  endDeviceSession,
  endDeviceSessionAtOnce,
  SERVER_NOT_TOLD,
  settleBeforeSignOut,
  UNSYNCED_WEB,
  webDeviceSession,
  type CloudSession,
  type CloudUser,
  type SignOutResult,
} from "./session";
import type { KeyValueStore } from "../data/web/webStore";
import { CLOUD_DATA_DELETED_TEXT, VaultSync } from "./sync";
import { invalidateAllTables, type InspectResult, type Vault } from "./vault";
import { safeSessionStorage } from "../lib/browserStorage";
import { onFirstGesture } from "../lib/firstGesture";

export const SYNC_EVERY_MS = 60_000;
export const CONFLICT_EVENT = "quillbee:conflict";

/** Tells the page that the engine set local changes aside as a conflict copy under `key`. */
export function announceConflict(key: string, target: Window = window): void {
  target.dispatchEvent(new CustomEvent(CONFLICT_EVENT, { detail: key }));
}

/** The web edition's database: an adapter that is also a vault, closed when the session ends. */
export type WebVault = DbAdapter & Vault & { close?(): void | Promise<void> };

export interface WebCloudParts {
  client: SupabaseClient;
  store: KeyValueStore;
  /** Opens the user's browser database ("db:<uid>"). */
  openUserDatabase(uid: string): Promise<WebVault>;
  inspectDatabaseBytes(bytes: Uint8Array): Promise<InspectResult>;
  clearLocalUserData(uid: string): Promise<void>;
  requestPersistentStorage?(): Promise<void>;
  setFileOwner?(uid: string): void;
  /** Defaults to the real backend over the client. */
  backend?: (uid: string) => VaultBackend;
  /** Where the page goes when it leaves (defaults to location.replace). */
  leave?: (path: string) => void;
  target?: Window;
  doc?: Document;
}

export async function startWebCloud(user: CloudUser, parts: WebCloudParts): Promise<CloudSession> {
  const win = parts.target ?? window;
  const doc = parts.doc ?? document;
  const leave = parts.leave ?? ((path: string) => win.location.replace(path));
  parts.setFileOwner?.(user.id);
  // tokens cached for whoever used this page before belong to them
  forgetProviderTokens();
  const vault = await parts.openUserDatabase(user.id);
  // A deletion met by the first sync is handled once the session is whole.
  let deletedElsewhere = false;
  let whenDeleted: (() => void) | null = null;
  setDatabase(trackSaves(vault));
  const backend = (parts.backend ?? ((uid: string) => vaultBackend(uid, parts.client)))(user.id);
  const engine = new VaultSync(
    vault,
    user.id,
    backend,
    {
      isOnline: () => win.navigator.onLine !== false,
      onRemoteApplied: () => invalidateAllTables(vault),
      onConflictSaved: (key) => announceConflict(key, win),
      // the engine has stopped; the page signs out, keeping this device's data (see below)
      onCloudDataDeleted: () => {
        deletedElsewhere = true;
        whenDeleted?.();
      },
    },
    { store: parts.store, inspectFallback: parts.inspectDatabaseBytes },
  );
  try {
    await engine.start();
  } catch {
    // reading the stored bookkeeping failed: the engine starts from nothing and the status tells
  }

  const onOnline = () => void engine.syncNow();
  const onVisibility = () => {
    if (doc.visibilityState === "visible") void engine.syncNow();
    else void vault.flush().then(() => (engine.hasUnsyncedChanges ? engine.syncNow() : undefined));
  };
  const onPageHide = () => void vault.flush();
  let tick: number | null = null;
  const register = () => {
    win.addEventListener("online", onOnline);
    doc.addEventListener("visibilitychange", onVisibility);
    win.addEventListener("pagehide", onPageHide);
    // As soon as the page is asked to go: the database's worker may stop with the page.
    win.addEventListener("beforeunload", onPageHide);
    tick = win.setInterval(() => void engine.syncNow(), SYNC_EVERY_MS);
  };
  const unregister = () => {
    win.removeEventListener("online", onOnline);
    doc.removeEventListener("visibilitychange", onVisibility);
    win.removeEventListener("pagehide", onPageHide);
    win.removeEventListener("beforeunload", onPageHide);
    if (tick !== null) win.clearInterval(tick);
    tick = null;
  };
  register();
  // Persistence is a wish, never a step of the opening: Firefox settles the request only once the
  // student answers its prompt. It is asked for with the student's first press in the open app.
  const ask = parts.requestPersistentStorage;
  const stopAsking = ask ? onFirstGesture(win, () => void ask().catch(() => {})) : () => {};

  // Everything the session started stops here, once, however the session ends. The pending save is
  // written first (nothing typed is lost), then the database is closed, so that no later write (an
  // editor saving as it unmounts) can put the data back into the store after it was cleared.
  let disposed: Promise<void> | null = null;
  const dispose = () =>
    (disposed ??= (async () => {
      engine.stop();
      unregister();
      stopAsking();
      forgetProviderTokens();
      await vault.flush().catch(() => {});
      await vault.close?.();
    })());

  const leaveAccount = async (path: string, { atOnce = false } = {}): Promise<SignOutResult> => {
    let told: boolean;
    if (atOnce) {
      // Nothing waits for the server: the session ends on this device before anything else.
      engine.stop();
      unregister();
      const telling = endDeviceSessionAtOnce(parts.client.auth, webDeviceSession(win.localStorage));
      await dispose();
      told = await telling;
    } else {
      await dispose();
      told = await endDeviceSession(parts.client.auth, webDeviceSession(win.localStorage));
    }
    await parts.clearLocalUserData(user.id);
    const notice = told ? null : SERVER_NOT_TOLD;
    // the page leaves at once: the sign-in page tells the student
    if (notice) rememberNotice(win, notice);
    leave(path);
    return { notice };
  };

  // The account's data was deleted from another device: this device signs out, but keeps its data
  // (and its bookkeeping, which now calls all of it unsynced), so that the student decides whether
  // signing in again puts it back.
  const leaveDeletedAccount = async () => {
    await dispose();
    await endDeviceSession(parts.client.auth, webDeviceSession(win.localStorage));
    rememberNotice(win, CLOUD_DATA_DELETED_TEXT);
    leave("/login");
  };

  whenDeleted = () => void leaveDeletedAccount();
  if (deletedElsewhere) whenDeleted();

  return {
    user,
    db: vault,
    engine,
    async signOut({ force = false } = {}) {
      // "Sign out anyway" comes after a sign-out that tried to sync and could not: it does not try again.
      if (force) return leaveAccount("/login", { atOnce: true });
      const unsynced = await settleBeforeSignOut(engine, vault, true);
      if (unsynced) throw new Error(UNSYNCED_WEB);
      return leaveAccount("/login");
    },
    async deleteCloudData() {
      engine.stop();
      unregister();
      try {
        await deleteCloudFiles(user.id, backend);
      } catch (e) {
        register();
        throw await resumeAfterFailedDelete(engine, e);
      }
      await leaveAccount("/");
    },
    dispose,
  };
}

/** The session-storage record of what the sign-in page says after a sign-out. */
export const SIGNED_OUT_NOTICE_KEY = "quillbee.signed-out-notice";

function rememberNotice(win: Window, notice: string): void {
  try {
    win.sessionStorage.setItem(SIGNED_OUT_NOTICE_KEY, notice);
  } catch {
    // without session storage the sign-in page has nothing to add
  }
}

/** Reads and removes the notice a sign-out left for the sign-in page. */
export function takeSignedOutNotice(storage: Pick<Storage, "getItem" | "removeItem"> | null = safeSessionStorage()): string | null {
  try {
    const notice = storage?.getItem(SIGNED_OUT_NOTICE_KEY) ?? null;
    storage?.removeItem(SIGNED_OUT_NOTICE_KEY);
    return notice;
  } catch {
    return null;
  }
}
