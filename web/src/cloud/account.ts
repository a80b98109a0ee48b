// Account operations behind the Settings screens: changing the password with its checks in order,
// and the local copies of the database that the engine set aside.

import type { SupabaseClient } from "@supabase/supabase-js";
import { isOnline, messageOf, MIN_PASSWORD_LENGTH, OFFLINE_CHANGE_PASSWORD, SHORT_PASSWORD_TEXT } from "./authTexts";
import type { KeyValueStore } from "../data/web/webStore";
import { formatDateTime } from "../lib/relativeTime";
import { backupPrefix } from "./sync";

export const NEW_MISMATCH_TEXT = "The new passwords don’t match.";
export const SAME_PASSWORD_TEXT = "Choose a password different from the current one.";
export const WRONG_CURRENT_TEXT = "Your current password isn’t right.";
export const COPY_GONE_TEXT = "That copy is gone.";

/** The dialog's own checks, in order; null when the change may be sent. */
export function passwordChangeProblem(current: string, next: string, again: string): string | null {
  if (next.length < MIN_PASSWORD_LENGTH) return SHORT_PASSWORD_TEXT;
  if (next !== again) return NEW_MISMATCH_TEXT;
  if (next === current) return SAME_PASSWORD_TEXT;
  return null;
}

export async function changePassword(
  client: Pick<SupabaseClient, "auth">,
  email: string,
  current: string,
  next: string,
  again: string,
  online: () => boolean = isOnline,
): Promise<void> {
  const problem = passwordChangeProblem(current, next, again);
  if (problem) throw new Error(problem);
  const offline = () => new Error(OFFLINE_CHANGE_PASSWORD);
  try {
    const check = await client.auth.signInWithPassword({ email, password: current });
    if (check.error) throw online() ? new Error(WRONG_CURRENT_TEXT) : offline();
    const update = await client.auth.updateUser({ password: next });
    if (update.error) throw online() ? new Error(messageOf(update.error)) : offline();
  } catch (e) {
    if (!online()) throw offline();
    throw e;
  }
}

export interface LocalCopy {
  key: string;
  kind: "conflict" | "before-restore";
  /** The UTC ISO time in the key. */
  at: string;
}

export async function localCopies(store: KeyValueStore, uid: string): Promise<LocalCopy[]> {
  const prefix = backupPrefix(uid);
  const keys = (await store.keys(prefix)).sort().reverse();
  return keys.map((key) => {
    const rest = key.slice(prefix.length);
    const colon = rest.indexOf(":");
    const kind = rest.slice(0, colon) === "conflict" ? "conflict" : "before-restore";
    return { key, kind, at: rest.slice(colon + 1) };
  });
}

/** The label Settings › Account & sync gives a conflict copy. */
export const CONFLICT_COPY_LABEL = "Unsynced changes from this device";

/** What the student is told when a download set their changes aside: where the copy is, by its label and time. */
export function conflictCopyNotice(key: string): string {
  const marker = ":conflict:";
  const at = key.includes(marker) ? key.slice(key.indexOf(marker) + marker.length) : "";
  const when = at ? ` (${formatDateTime(at)})` : "";
  return `Newer data came from another device. Your changes here were saved as “${CONFLICT_COPY_LABEL}”${when} in Settings › Account & sync.`;
}

/** "Quillbee {YYYY-MM-DD-HH-MM}.sqlite3", from the copy's own time. */
export function localCopyFileName(at: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(at);
  const stamp = match ? `${match[1]}-${match[2]}-${match[3]}-${match[4]}-${match[5]}` : at.replace(/[^0-9]/g, "");
  return `Quillbee ${stamp}.sqlite3`;
}

export async function readLocalCopy(store: KeyValueStore, key: string): Promise<Uint8Array> {
  const value = (await store.get(key)) as Uint8Array | ArrayBuffer | undefined;
  if (!value) throw new Error(COPY_GONE_TEXT);
  return value instanceof Uint8Array ? value : new Uint8Array(value);
}

/** Saves bytes through the browser's download. */
export function downloadBytes(bytes: Uint8Array, name: string, doc: Document = document): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: "application/vnd.sqlite3" }));
  const a = doc.createElement("a");
  a.href = url;
  a.download = name;
  doc.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
