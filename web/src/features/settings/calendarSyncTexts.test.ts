import { describe, expect, it } from "vitest";
import { courseColourHint, offersReconnect, syncFeedback, syncStatusHint, withDueReminder } from "./calendarSyncTexts";

describe("syncFeedback", () => {
  it.each([
    [null, null],
    [{ created: 0, updated: 0, deleted: 0, failed: 1 }, { text: "Synced with 1 problem. See below.", tone: "error" }],
    [{ created: 5, updated: 0, deleted: 0, failed: 3 }, { text: "Synced with 3 problems. See below.", tone: "error" }],
    [{ created: 1, updated: 0, deleted: 0, failed: 0 }, { text: "Google Calendar updated (1 change)", tone: "default" }],
    [{ created: 2, updated: 3, deleted: 1, failed: 0 }, { text: "Google Calendar updated (6 changes)", tone: "default" }],
    [{ created: 0, updated: 0, deleted: 0, failed: 0 }, { text: "Google Calendar is up to date", tone: "default" }],
  ])("%j → %j", (counts, feedback) => {
    expect(syncFeedback(counts)).toEqual(feedback);
  });
});

describe("the section's hints", () => {
  const now = Date.parse("2026-10-14T09:00:00Z");
  it("tells whether it syncs, when it last did, or that it never did", () => {
    expect(syncStatusHint(true, "2026-10-14T08:00:00Z", now)).toBe("Syncing…");
    expect(syncStatusHint(false, null, now)).toBe("Not synced yet.");
    expect(syncStatusHint(false, "2026-10-14T08:55:00Z", now)).toMatch(/^Last synced .+\. Updates a few seconds after you change something, and every 30 minutes\.$/);
  });

  it.each([
    [undefined, "#1f7a89", "Created in Google once this course has something to show."],
    [{ id: "c", name: "n", color: "#1F7A89", exact: true, colorError: null }, "#1f7a89", "Exact colour in Google"],
    [{ id: "c", name: "n", color: "#1F7A89", exact: true, colorError: null }, "#b23a5a", "Updating colour…"],
    [{ id: "c", name: "n", color: "#1F7A89", exact: false, colorError: "needs-permission" }, "#1f7a89", "Using the closest Google colour until you reconnect Google."],
    [{ id: "c", name: "n", color: "#1F7A89", exact: false, colorError: "Google Calendar error 400: Invalid color." }, "#1f7a89", "Google didn’t accept this colour, so events use the closest Google colour."],
  ])("course colour %j with %s", (entry, color, hint) => {
    expect(courseColourHint(entry, color)).toBe(hint);
  });

  it("offers to reconnect only for texts that ask for it", () => {
    expect(offersReconnect("Google Calendar needs to be reconnected (Settings › Account & sync).")).toBe(true);
    expect(offersReconnect("Google Calendar error 503: Backend Error")).toBe(false);
    expect(offersReconnect(null)).toBe(false);
  });
});

describe("withDueReminder", () => {
  it.each([
    [[1440, 120], 0, 2880, [2880, 120]],
    [[1440, 120], 1, null, [1440]], // None removes that entry
    [[1440, 120], 0, null, [120]],
    [[], 1, 60, [60]],
  ] as const)("%j, selector %i → %s gives %j", (values, slot, minutes, expected) => {
    expect(withDueReminder(values, slot, minutes)).toEqual(expected);
  });
});
