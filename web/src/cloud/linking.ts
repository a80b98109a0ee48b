// Whether a desktop sign-in resumes syncing or is a first link that may need the student's choice.
// One database serves whoever signs in on this computer, so it records the account it was last
// linked to: another account signing in is a first link, never a resume that would upload the data
// of the account before it as its own.

import type { VaultBackend, VaultRow } from "./backend";
import type { KeyValueStore } from "../data/web/webStore";
import { metaKey, vaultHasContent } from "./sync";
import type { Vault } from "./vault";

/** The browser-store key of the account this computer's database was last linked to (a user id). */
export const LINKED_ACCOUNT_KEY = "linked-account";

export const ACCOUNT_UNREADABLE =
  "Couldn’t check your account’s data, so nothing on this computer was changed. Try signing in again in a moment.";

/** Waits between reads of the account on a first link (ms): a transient failure gets two more tries. */
export const FIRST_READ_WAITS_MS: readonly number[] = [1000, 3000];

export type LinkPlan =
  /** Syncs at once: the same account again, or a first link with nothing to choose between. */
  | { kind: "start"; firstLink: boolean }
  /** Both sides hold data: the student chooses which to keep before anything syncs. */
  | { kind: "choose"; remote: VaultRow };

export interface LinkInputs {
  uid: string;
  vault: Pick<Vault, "select">;
  backend: Pick<VaultBackend, "readVault">;
  store: KeyValueStore;
  isOnline(): boolean;
  wait?: (ms: number) => Promise<void>;
  waits?: readonly number[];
}

const realWait = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/**
 * The rule: a resume needs this account's own bookkeeping and a database last linked to it (a
 * database from before the record was kept counts as linked to the account whose bookkeeping it
 * has). Anything else is a first link, decided on the account's row, which must be read: a first
 * link never goes ahead on a failed read, since the first run would then replace this computer's
 * data with the account's without asking.
 */
export async function planLink(inputs: LinkInputs): Promise<LinkPlan> {
  const { uid, store } = inputs;
  const [linkedTo, meta] = await Promise.all([
    store.get(LINKED_ACCOUNT_KEY).catch(() => undefined),
    store.get(metaKey(uid)).catch(() => undefined),
  ]);
  if (meta !== undefined && (linkedTo === undefined || linkedTo === uid)) return { kind: "start", firstLink: false };
  const row = await readAccountRow(inputs);
  if (row && row.version > 0 && (await vaultHasContent(inputs.vault).catch(() => false))) return { kind: "choose", remote: row };
  return { kind: "start", firstLink: true };
}

/** The account's row, read again after a failure while the computer is online; else ACCOUNT_UNREADABLE. */
export async function readAccountRow(inputs: LinkInputs): Promise<VaultRow | null> {
  const waits = inputs.waits ?? FIRST_READ_WAITS_MS;
  const wait = inputs.wait ?? realWait;
  for (let attempt = 0; ; attempt += 1) {
    try {
      return await inputs.backend.readVault();
    } catch {
      if (attempt >= waits.length || !inputs.isOnline()) throw new Error(ACCOUNT_UNREADABLE);
      await wait(waits[attempt]!);
    }
  }
}

/** Records that this computer's database now syncs with the account. */
export function recordLinkedAccount(store: KeyValueStore, uid: string): Promise<void> {
  return store.set(LINKED_ACCOUNT_KEY, uid);
}
