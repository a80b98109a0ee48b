// Opening a signed-in user's data in the web edition: the browser database, the engine, and the page
// events that start a sync. The web edition's own storage pieces are handed in, so the account code
// stays apart from how the browser database is built.

import type { SupabaseClient } from "@supabase/supabase-js";
import { setDatabase, trackSaves, type DbAdapter } from "../data";
import { vaultBackend, type VaultBackend } from "./backend";
import { deleteCloudFiles, settleBeforeSignOut, UNSYNCED_WEB, type CloudSession, type CloudUser } from "./session";
import type { KeyValueStore } from "../data/web/webStore";
import { VaultSync } from "./sync";
import { invalidateAllTables, type InspectResult, type Vault } from "./vault";

export const SYNC_EVERY_MS = 60_000;
export const CONFLICT_EVENT = "quillbee:conflict";

/** The web edition's database: an adapter that is also a vault. */
export type WebVault = DbAdapter & Vault;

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
  try {
    await parts.requestPersistentStorage?.();
  } catch {
    // persistence is a wish, not a requirement
  }
  parts.setFileOwner?.(user.id);
  const vault = await parts.openUserDatabase(user.id);
  setDatabase(trackSaves(vault));
  const backend = (parts.backend ?? ((uid: string) => vaultBackend(uid, parts.client)))(user.id);
  const engine = new VaultSync(
    vault,
    user.id,
    backend,
    {
      isOnline: () => win.navigator.onLine !== false,
      onRemoteApplied: () => invalidateAllTables(vault),
      onConflictSaved: (key) => void win.dispatchEvent(new CustomEvent(CONFLICT_EVENT, { detail: key })),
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
  win.addEventListener("online", onOnline);
  doc.addEventListener("visibilitychange", onVisibility);
  win.addEventListener("pagehide", onPageHide);
  const tick = win.setInterval(() => void engine.syncNow(), SYNC_EVERY_MS);
  const unregister = () => {
    win.removeEventListener("online", onOnline);
    doc.removeEventListener("visibilitychange", onVisibility);
    win.removeEventListener("pagehide", onPageHide);
    win.clearInterval(tick);
  };

  const leaveAccount = async (path: string) => {
    engine.stop();
    unregister();
    await parts.client.auth.signOut();
    // A save still waiting on its timer would write the database back after the clearing.
    await vault.flush().catch(() => {});
    await parts.clearLocalUserData(user.id);
    leave(path);
  };

  return {
    user,
    db: vault,
    engine,
    async signOut({ force = false } = {}) {
      const unsynced = await settleBeforeSignOut(engine, vault, true);
      if (unsynced && !force) throw new Error(UNSYNCED_WEB);
      await leaveAccount("/login");
    },
    async deleteCloudData() {
      engine.stop();
      unregister();
      await deleteCloudFiles(user.id, backend);
      await leaveAccount("/");
    },
  };
}
