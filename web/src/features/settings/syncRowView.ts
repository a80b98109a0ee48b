// The sync row of Account & sync: the engine's status as a tone, a label and a hint.

import type { SyncStatus } from "../../cloud";
import { timeAgo } from "../../lib/relativeTime";

export interface SyncRowView {
  tone: "busy" | "amber" | "red" | "green";
  label: string;
  hint: string | null;
}

export function syncRowView(status: SyncStatus | null, now: number = Date.now()): SyncRowView {
  switch (status?.state) {
    case "syncing":
      return { tone: "busy", label: "Syncing…", hint: null };
    case "offline":
      return { tone: "amber", label: "Offline", hint: "Changes are saved on this device and will sync when you’re back online." };
    case "error":
      return {
        tone: "red",
        label: "Sync problem",
        hint: `${status.message ?? "Sync failed"} Your data is safe on this device; Quillbee will keep retrying.`,
      };
    default:
      return {
        tone: "green",
        label: status?.lastSyncedAt ? `Synced ${timeAgo(status.lastSyncedAt, now)}` : "Up to date",
        hint: "Changes sync automatically to your other devices.",
      };
  }
}
