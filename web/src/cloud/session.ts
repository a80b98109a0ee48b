// The signed-in account as the whole interface sees it, and the two ways of leaving it: signing out
// and deleting everything stored in the account.

import type { SupabaseClient, SupportedStorage } from "@supabase/supabase-js";
import type { VaultBackend } from "./backend";
import { messageOf } from "./authTexts";
import { AUTH_STORAGE_KEY, sessionStorageForEdition } from "./client";
import { desktopOwedRevocations } from "./desktopRevocations";
import { localOwedRevocations, oweRevocation, settleOwedRevocation, type OwedRevocations } from "./revocation";
import type { VaultSync } from "./sync";
import type { Vault } from "./vault";
import { safeLocalStorage } from "../lib/browserStorage";

export interface CloudUser {
  id: string;
  email: string;
}

export interface SignOutResult {
  /** Something the student should be told about the sign-out, or null. */
  notice: string | null;
}

export interface CloudSession {
  user: CloudUser;
  db: Vault;
  engine: VaultSync;
  signOut(options?: { force?: boolean }): Promise<SignOutResult>;
  deleteCloudData(): Promise<void>;
  /**
   * Stops everything the session started (the engine, its timers, page listeners, pending saves)
   * without touching the backend session: for a sign-out that came from elsewhere. Safe to repeat.
   */
  dispose(): Promise<void>;
}

export const UNSYNCED_WEB =
  "Some changes haven’t synced yet. Connect to the internet and try again, or sign out anyway to discard them.";
export const UNSYNCED_DESKTOP =
  "Some changes haven’t synced yet. Connect to the internet and try again, or sign out anyway (they stay on this computer).";
export const SERVER_NOT_TOLD =
  "You’re signed out on this device. Quillbee’s server couldn’t be reached, so your session there ends as soon as this device reaches it again.";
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

/** How long a sign-out waits for the server before this device goes on without it (ms). */
export const SIGN_OUT_WAIT_MS = 8000;

/**
 * Where this device keeps its account session and the revocations it owes: the web edition's local
 * storage, or the desktop's native side.
 */
export interface DeviceSession {
  /** The client library's storage, holding its session under its key. */
  store: Pick<SupportedStorage, "getItem" | "removeItem"> | null;
  owed: OwedRevocations;
}

/** The web edition's: both in this local storage. */
export function webDeviceSession(storage: Pick<Storage, "getItem" | "setItem" | "removeItem"> | null = safeLocalStorage()): DeviceSession {
  return { store: storage, owed: localOwedRevocations(storage) };
}

/** The desktop's: both through the native side, the session where the page's client keeps it. */
export function desktopDeviceSession(): DeviceSession {
  return { store: sessionStorageForEdition(true), owed: desktopOwedRevocations() };
}

function refreshTokenOf(text: string | null | undefined): string | null {
  try {
    const session = JSON.parse(text ?? "null") as { refresh_token?: unknown } | null;
    return typeof session?.refresh_token === "string" && session.refresh_token ? session.refresh_token : null;
  } catch {
    return null;
  }
}

/**
 * The refresh token of the session the client library keeps in storage, or null: at once from a
 * storage that answers at once (the web edition's), later from the desktop's native side.
 */
function storedRefreshToken(store: DeviceSession["store"]): string | null | Promise<string | null> {
  try {
    const text = store?.getItem(AUTH_STORAGE_KEY);
    return text instanceof Promise ? text.then(refreshTokenOf, () => null) : refreshTokenOf(text);
  } catch {
    return null;
  }
}

async function removeStoredSession(store: DeviceSession["store"]): Promise<void> {
  try {
    await store?.removeItem(AUTH_STORAGE_KEY);
  } catch {
    // no storage to clear
  }
}

/** Records the revocation owed; a record that cannot be written leaves the session to expire. */
async function owe(place: DeviceSession, refreshToken: string): Promise<void> {
  await oweRevocation(place.owed, refreshToken).catch(() => {});
}

/**
 * Ends the session on this device whatever the server answers: the library's local scope drops the
 * stored session before it asks the server to revoke it, so an unreachable server can no longer
 * leave the next person at this computer signed in. When the server was not told, the session's
 * refresh token alone is kept as a revocation owed, sent once the server can be reached. Answers
 * whether the server was told.
 */
export async function endDeviceSession(
  auth: Pick<SupabaseClient["auth"], "signOut">,
  place: DeviceSession = webDeviceSession(),
  waitMs: number = SIGN_OUT_WAIT_MS,
): Promise<boolean> {
  const refreshToken = await storedRefreshToken(place.store);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const gaveUp = new Promise<{ error: unknown }>((done) => {
    timer = setTimeout(() => done({ error: new Error("The server didn’t answer") }), waitMs);
  });
  let told: boolean;
  try {
    const { error } = await Promise.race([auth.signOut({ scope: "local" }), gaveUp]);
    told = !error;
  } catch {
    told = false;
  } finally {
    clearTimeout(timer);
  }
  // Whatever the library got to before giving up, the stored session goes: a reload must not find it.
  await removeStoredSession(place.store);
  if (!told && refreshToken) await owe(place, refreshToken);
  return told;
}

/** The window event of a sign-out that happened without the student asking; its detail is what to tell them. */
export const SIGNED_OUT_EVENT = "quillbee:signed-out";

export function announceSignedOut(notice: string, target: Window = window): void {
  target.dispatchEvent(new CustomEvent(SIGNED_OUT_EVENT, { detail: notice }));
}

/** How long a sign-out that must not wait ("Sign out anyway") gives the server to end the session (ms). */
export const SIGN_OUT_AT_ONCE_WAIT_MS = 1500;

/**
 * Ends the session on this device at once, for a sign-out that must not wait on the server: the
 * stored session goes before anything is sent, its refresh token alone staying as the revocation
 * owed; the server is then asked through that record, for `waitMs` at most. The client library,
 * told last, finds no session stored and sends nothing (it may be busy with a refresh the server
 * never answers, and nothing here waits for it). Answers whether the server was told.
 */
export async function endDeviceSessionAtOnce(
  auth: Pick<SupabaseClient["auth"], "signOut">,
  place: DeviceSession = webDeviceSession(),
  waitMs: number = SIGN_OUT_AT_ONCE_WAIT_MS,
  revoke: (token: string) => Promise<boolean> = (token) => settleOwedRevocation(token, { record: place.owed }),
): Promise<boolean> {
  const read = storedRefreshToken(place.store);
  const refreshToken = read instanceof Promise ? await read : read;
  // Both start in this turn: a storage that answers at once (the web edition's) holds the owed
  // revocation and no session before anything else can run, a reload included.
  await Promise.all([refreshToken ? owe(place, refreshToken) : null, removeStoredSession(place.store)]);
  void Promise.resolve()
    .then(() => auth.signOut({ scope: "local" }))
    .catch(() => {});
  if (!refreshToken) return true;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const gaveUp = new Promise<boolean>((done) => {
    timer = setTimeout(() => done(false), waitMs);
  });
  try {
    return await Promise.race([revoke(refreshToken).catch(() => false), gaveUp]);
  } finally {
    clearTimeout(timer);
  }
}

/** What the student reads when deleting the cloud data failed and sync was started again. */
export function deleteUnfinishedText(message: string): string {
  return `Deleting your cloud data didn’t finish: ${message || "Something went wrong."} You’re still signed in, and syncing has started again.`;
}

/**
 * After a delete of the cloud data that did not finish, the student is still signed in: sync goes
 * on, and this device's data goes up again as the newest version, so an account whose files were
 * partly removed points at a file that exists. Answers the error that says so.
 */
export async function resumeAfterFailedDelete(engine: Pick<VaultSync, "start" | "markChangedAndSync">, e: unknown): Promise<Error> {
  await engine.start().catch(() => {});
  void engine.markChangedAndSync().catch(() => {});
  return new Error(deleteUnfinishedText(messageOf(e)), { cause: e });
}
