import type { SaveState } from "../data/saves";
import type { BackupState } from "../platform";
import { backupFailed } from "../engines/backupStatus";
import { timeAgo } from "../lib/relativeTime";

export type Dot = "warn" | "amber" | "plain";

export interface SaveLine {
  icon: "spinner" | "alert" | "check";
  text: string;
  title?: string;
}

export function saveLine(state: SaveState, now: number = Date.now()): SaveLine {
  if (state.pending > 0) return { icon: "spinner", text: "Saving…" };
  if (state.lastError) return { icon: "alert", text: "Couldn’t save the last change", title: state.lastError };
  if (state.lastSavedAt !== null) {
    return { icon: "check", text: `All changes saved ${timeAgo(new Date(state.lastSavedAt).toISOString(), now)}` };
  }
  return { icon: "check", text: "All changes saved" };
}

export function desktopBackupLine(state: BackupState | null, now: number = Date.now()): { text: string; dot: Dot } {
  if (backupFailed(state)) return { text: "Last backup failed", dot: "warn" };
  if (state?.lastSuccessAt) return { text: `Backed up ${timeAgo(state.lastSuccessAt, now)}`, dot: "plain" };
  return { text: "No backup yet", dot: "plain" };
}

export interface SyncStatusLike {
  state: "syncing" | "offline" | "error" | "idle" | string;
  lastSyncedAt?: string | null;
}

/** Without an account, the data of a build that has none is still kept in the browser's own store. */
export const KEPT_IN_BROWSER_TEXT = "Saved in this browser";

/**
 * The web edition's line: the sync engine's status, or without one what keeps the data: the
 * browser's store when a database there is open (a build without an account), else nothing.
 */
export function webSyncLine(status: SyncStatusLike | null, now: number = Date.now(), keptInBrowser = false): { text: string; dot: Dot } {
  if (!status) return keptInBrowser ? { text: KEPT_IN_BROWSER_TEXT, dot: "plain" } : { text: "Preview — data isn’t saved", dot: "warn" };
  if (status.state === "syncing") return { text: "Syncing…", dot: "plain" };
  if (status.state === "offline") return { text: "Offline — will sync later", dot: "amber" };
  if (status.state === "error") return { text: "Sync problem — tap for details", dot: "warn" };
  return { text: status.lastSyncedAt ? `Synced ${timeAgo(status.lastSyncedAt, now)}` : "Synced", dot: "plain" };
}

/** The desktop sidebar's second line while an account is signed in: the engine's status, shorter than the web's. */
export function desktopSyncLine(status: SyncStatusLike, now: number = Date.now()): { text: string; dot: Dot } {
  if (status.state === "syncing") return { text: "Syncing…", dot: "plain" };
  if (status.state === "offline") return { text: "Offline — will sync later", dot: "amber" };
  if (status.state === "error") return { text: "Sync problem", dot: "warn" };
  return { text: status.lastSyncedAt ? `Synced ${timeAgo(status.lastSyncedAt, now)}` : "Synced", dot: "plain" };
}
