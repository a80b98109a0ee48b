// The texts and choices of Data & backups, as pure functions of the backup overview and the clock.

import { backupFailed } from "../../engines/backupStatus";
import type { BackupState } from "../../platform";

/** How many backups the list shows before "Show all". */
export const BACKUPS_SHOWN = 5;

export const REASON_LABELS: Readonly<Record<string, string>> = {
  launch: "On launch",
  scheduled: "Scheduled",
  "pre-migration": "Before an update",
  "pre-delete": "Before deleting",
  manual: "Made by you",
  "pre-restore": "Before a restore",
  "pre-sync": "Before a sync download",
};

/** How long the list keeps each kind of backup, as the native side prunes them. */
export const KEEP_HINT =
  "Older automatic copies are rotated out. Backups you make yourself and those made before a restore are always kept; those made before a sync download are kept for 30 days, and the latest 20 always.";

/** A backup's reason as the list names it; an unknown reason shows as it is. */
export function reasonLabel(reason: string): string {
  return Object.prototype.hasOwnProperty.call(REASON_LABELS, reason) ? REASON_LABELS[reason]! : reason;
}

export const INTERVAL_OPTIONS: readonly { hours: number; label: string }[] = [
  { hours: 1, label: "Every hour" },
  { hours: 3, label: "Every 3 hours" },
  { hours: 6, label: "Every 6 hours" },
  { hours: 12, label: "Every 12 hours" },
  { hours: 24, label: "Daily" },
  { hours: 0, label: "Off" },
];

export const KEEP_OPTIONS: readonly number[] = [10, 20, 30, 50, 100];

/** The warning banner's text, or null when the last backup did not fail. */
export function failureBannerText(state: BackupState | null | undefined, formatDateTime: (iso: string) => string): string | null {
  if (!state || !backupFailed(state)) return null;
  return `The last backup failed (${formatDateTime(state.lastFailureAt!)}): ${state.lastError ?? ""}. Your data itself is unaffected.`;
}

/** The rows the list shows: the newest five, or all of them. */
export function visibleBackups<T>(backups: readonly T[], showAll: boolean): T[] {
  return showAll ? [...backups] : backups.slice(0, BACKUPS_SHOWN);
}

/** The link under the list: only with more than five backups. */
export function showAllLabel(count: number, showAll: boolean): string | null {
  if (count <= BACKUPS_SHOWN) return null;
  return showAll ? "Show fewer" : `Show all ${count}`;
}

/** A selector's choices with the stored value added when it is not among them, so it shows truly. */
export function withCurrent<T extends number>(values: readonly T[], current: T): T[] {
  return values.includes(current) ? [...values] : [...values, current].sort((a, b) => a - b);
}

function pad(n: number): string {
  return String(n).padStart(2, "0");
}

/** The JSON export's suggested file name, with today's UTC date. */
export function exportJsonFileName(now: Date): string {
  return `Quillbee Export ${now.getUTCFullYear()}-${pad(now.getUTCMonth() + 1)}-${pad(now.getUTCDate())}.json`;
}

/** The web edition's file stamp: UTC "YYYY-MM-DDTHH:MM" with ":" and "T" turned into "-". */
export function webFileStamp(now: Date): string {
  return now.toISOString().slice(0, 16).replace(/[:T]/g, "-");
}

/** Where the app stands on an account, as far as the data section needs to know. */
export interface AccountState {
  /** Whether this build has the hosted backend's settings. */
  backend: boolean;
  signedIn: boolean;
}

export const NO_ACCOUNT: AccountState = { backend: false, signedIn: false };

export const CLOUD_UNAVAILABLE_TEXT =
  "Not available yet. Nothing is uploaded anywhere. For a copy off this computer, use “Save a copy…” on a backup and choose a synced folder or an external drive.";

/** The "Cloud backup and sync" row's hint: only while nothing can sync. */
export function cloudRowHint(account: AccountState): string | null {
  return !account.backend || !account.signedIn ? CLOUD_UNAVAILABLE_TEXT : null;
}
