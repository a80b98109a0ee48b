import { describe, expect, it } from "vitest";
import { syncRowView } from "./syncRowView";

const NOW = Date.parse("2026-03-02T10:00:00Z");

describe("syncRowView", () => {
  it.each([
    [{ state: "syncing", lastSyncedAt: null }, { tone: "busy", label: "Syncing…", hint: null }],
    [{ state: "offline", lastSyncedAt: null }, { tone: "amber", label: "Offline" }],
    [{ state: "error", lastSyncedAt: null, message: "Storage is down." }, { tone: "red", label: "Sync problem", hint: "Storage is down. Your data is safe on this device; Quillbee will keep retrying." }],
    [{ state: "idle", lastSyncedAt: null }, { tone: "green", label: "Up to date" }],
    [null, { tone: "green", label: "Up to date" }],
  ] as const)("%j", (status, view) => expect(syncRowView(status, NOW)).toMatchObject(view));

  it("names the time of the last sync", () => {
    expect(syncRowView({ state: "idle", lastSyncedAt: "2026-03-02T09:55:00Z" }, NOW).label).toMatch(/^Synced /);
  });
});
