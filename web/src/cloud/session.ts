// The signed-in account as the whole interface sees it, and the two ways of leaving it: signing out
// and deleting everything stored in the account.

import type { VaultBackend } from "./backend";
import type { VaultSync } from "./sync";
import type { Vault } from "./vault";

export interface CloudUser {
  id: string;
  email: string;
}

export interface CloudSession {
  user: CloudUser;
  db: Vault;
  engine: VaultSync;
  signOut(options?: { force?: boolean }): Promise<void>;
  deleteCloudData(): Promise<void>;
}

export const UNSYNCED_WEB =
  "Some changes haven’t synced yet. Connect to the internet and try again, or sign out anyway to discard them.";
export const UNSYNCED_DESKTOP =
  "Some changes haven’t synced yet. Connect to the internet and try again, or sign out anyway (they stay on this computer).";
export const FILES_REMAIN = "Some files in your account couldn’t be removed. Nothing else was deleted; try again.";

/**
 * Empties one folder. The service answers at most 200 entries per listing, so one listing is not
 * the whole folder: list and remove again until a listing comes back empty. A round that finds the
 * very same files again removed nothing, and repeating it would never end.
 */
export async function emptyFolder(backend: Pick<VaultBackend, "list" | "remove">, prefix: string): Promise<number> {
  let removed = 0;
  let previous: string | null = null;
  for (;;) {
    const files = await backend.list(prefix);
    if (files.length === 0) return removed;
    const paths = files.map((f) => `${prefix}/${f.name}`);
    const signature = paths.join("\n");
    if (signature === previous) throw new Error(FILES_REMAIN);
    previous = signature;
    await backend.remove(paths);
    removed += paths.length;
  }
}

/** Every stored version and file, then the account's row; the row goes only once the files are gone. */
export async function deleteCloudFiles(uid: string, backend: VaultBackend): Promise<void> {
  await emptyFolder(backend, `${uid}/db`);
  await emptyFolder(backend, `${uid}/files`);
  await backend.deleteRow();
}

/** Flushes and tries a last sync; answers whether changes are still unsynced. */
export async function settleBeforeSignOut(engine: VaultSync, vault: Vault, flush: boolean): Promise<boolean> {
  if (flush) await vault.flush();
  if (engine.hasUnsyncedChanges) await engine.syncNow();
  return engine.hasUnsyncedChanges;
}
