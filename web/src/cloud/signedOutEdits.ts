// Edits made on this computer while nobody is signed in. The database stays linked to the account
// it last synced with, and an edit made meanwhile is one that account has not got: it is marked
// unsynced in that account's bookkeeping, so that the next sign-in uploads it, or keeps it as a
// conflict copy when another device has moved the account on. No engine runs while signed out
// (none may call the account then), so this watch does the marking.

import type { KeyValueStore } from "../data/web/webStore";
import { LINKED_ACCOUNT_KEY } from "./linking";
import { metaKey, type SyncMeta } from "./sync";
import type { Vault } from "./vault";

export interface SignedOutEdits {
  /** Stops watching; settles once a marking under way is stored. */
  stop(): Promise<void>;
}

/** Marks the last-linked account's bookkeeping dirty at the first local write from now on. */
export function watchSignedOutEdits(vault: Pick<Vault, "onChange">, store: KeyValueStore): SignedOutEdits {
  let marking: Promise<void> | null = null;
  const mark = async () => {
    const uid = await store.get(LINKED_ACCOUNT_KEY);
    if (typeof uid !== "string" || !uid) return;
    const meta = (await store.get(metaKey(uid))) as SyncMeta | undefined;
    // an account never synced here has nothing to resume: its first link decides
    if (!meta || meta.dirty) return;
    await store.set(metaKey(uid), { ...meta, dirty: true });
  };
  const stopListening = vault.onChange(() => {
    // once is enough: nothing else writes the bookkeeping while signed out
    marking ??= mark().catch(() => {});
  });
  return {
    async stop() {
      stopListening();
      await marking;
    },
  };
}
