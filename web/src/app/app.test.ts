import { describe, expect, it } from "vitest";
import { DEFAULT_SETTINGS } from "../settings/defaults";
import { applyAppearance, reducedMotionFor } from "./appearance";
import { NAV_ITEMS, TAB_ROUTES } from "./nav";
import { errorLines, reasonLabel } from "./Recovery";
import { HOME, MAX_STACK, navReducer, routeKey, type Route } from "../context/routes";
import { isEditableTarget, shortcutFor } from "./shortcuts";
import { backupFailed } from "../engines/backupStatus";
import { desktopBackupLine, saveLine, webSyncLine } from "./statusText";
import { formatDateTime, timeAgo } from "../lib/relativeTime";

describe("navReducer", () => {
  it("leaves one entry when navigating to the current route twice", () => {
    let stack = navReducer([HOME], { type: "navigate", route: { name: "calendar" } });
    stack = navReducer(stack, { type: "navigate", route: { name: "calendar" } });
    expect(stack).toEqual([HOME, { name: "calendar" }]);
    expect(navReducer(stack, { type: "navigate", route: { name: "course", id: 2 } })).toHaveLength(3);
  });

  it("keeps the 31 newest entries and walks back to the oldest kept one", () => {
    let stack: Route[] = [HOME];
    for (let i = 1; i <= 40; i++) stack = navReducer(stack, { type: "navigate", route: { name: "course", id: i } });
    expect(stack).toHaveLength(MAX_STACK);
    expect(stack[0]).toEqual({ name: "course", id: 10 });
    for (let i = 0; i < 50; i++) stack = navReducer(stack, { type: "back" });
    expect(stack).toEqual([{ name: "course", id: 10 }]);
  });

  it("keys a course page by its course, not its tab", () => {
    expect(routeKey({ name: "course", id: 4, tab: "grades" })).toBe(routeKey({ name: "course", id: 4 }));
    expect(routeKey({ name: "course", id: 4 })).not.toBe(routeKey({ name: "course", id: 5 }));
    expect(routeKey({ name: "settings", section: "data" })).toBe("settings");
  });
});

describe("shortcutFor", () => {
  const k = (key: string, extra: Partial<{ shiftKey: boolean; altKey: boolean; metaKey: boolean; ctrlKey: boolean }> = {}) => ({
    key,
    ctrlKey: true,
    shiftKey: false,
    ...extra,
  });
  it.each([
    [k("n"), false, { type: "quick-add" }],
    [k("n"), true, { type: "quick-add" }],
    [k("N", { shiftKey: true }), false, null],
    [k(","), false, { type: "navigate", route: { name: "settings" } }],
    [k("["), false, { type: "back" }],
    [k("["), true, null],
    [k("0"), false, { type: "navigate", route: { name: "focus" } }],
    [k("1"), false, { type: "navigate", route: { name: "home" } }],
    [k("9"), true, { type: "navigate", route: { name: "analytics" } }],
    [k("1", { shiftKey: true }), false, null],
    [k("1", { ctrlKey: false }), false, null],
    [k("1", { altKey: true }), false, null],
    [k("x"), false, null],
  ])("%j (in a field: %s) does %j", (event, inField, action) => {
    expect(shortcutFor(event, inField)).toEqual(action);
  });

  it("gives Flashcards no digit and every other item its own", () => {
    expect(NAV_ITEMS.find((n) => n.route === "flashcards")?.key).toBeNull();
    const digits = NAV_ITEMS.map((n) => n.key).filter((d) => d !== null);
    expect(new Set(digits).size).toBe(10);
    expect(TAB_ROUTES).toEqual(["home", "focus", "assignments", "flashcards"]);
  });

  it("knows where typing goes", () => {
    const input = document.createElement("input");
    const div = document.createElement("div");
    const editor = document.createElement("div");
    editor.setAttribute("contenteditable", "true");
    const inside = document.createElement("span");
    editor.appendChild(inside);
    expect(isEditableTarget(input)).toBe(true);
    expect(isEditableTarget(inside)).toBe(true);
    expect(isEditableTarget(div)).toBe(false);
    expect(isEditableTarget(window)).toBe(false);
  });
});

describe("timeAgo", () => {
  const now = Date.parse("2026-05-13T12:00:00Z");
  const ago = (seconds: number) => new Date(now - seconds * 1000).toISOString();
  it.each([
    [ago(10), "just now"],
    [ago(44), "just now"],
    [ago(45), "1 min ago"],
    [ago(59 * 60), "59 min ago"],
    [ago(59.6 * 60), "1 h ago"],
    [ago(23 * 3600), "23 h ago"],
    [ago(23.6 * 3600), "yesterday"],
    [ago(36 * 3600), "2 days ago"],
    [ago(6 * 86400), "6 days ago"],
    ["not a time", ""],
    ["", ""],
  ])("%s reads %j", (iso, text) => {
    expect(timeAgo(iso, now)).toBe(text);
  });

  it("names the date a week or more back", () => {
    const text = timeAgo(ago(8 * 86400), now);
    expect(text).not.toMatch(/ago|yesterday/);
    expect(text).toMatch(/5/);
  });

  it("formats a moment with its year, and passes other text through", () => {
    expect(formatDateTime("2026-05-13T12:00:00Z")).toMatch(/2026/);
    expect(formatDateTime("soon")).toBe("soon");
  });
});

describe("status lines", () => {
  const now = Date.parse("2026-05-13T12:00:00Z");
  it.each([
    [{ pending: 2, lastSavedAt: now, lastError: null }, "Saving…"],
    [{ pending: 0, lastSavedAt: now, lastError: "disk full" }, "Couldn’t save the last change"],
    [{ pending: 0, lastSavedAt: now - 120_000, lastError: null }, "All changes saved 2 min ago"],
    [{ pending: 0, lastSavedAt: null, lastError: null }, "All changes saved"],
  ])("save state %j reads %s", (state, text) => {
    expect(saveLine(state, now).text).toBe(text);
  });

  it("reports a failure newer than the last success even after earlier backups", () => {
    const state = {
      lastSuccessAt: "2026-05-13T10:00:00Z",
      lastSuccessFile: "quillbee-x-manual.sqlite3",
      lastFailureAt: "2026-05-13T11:00:00Z",
      lastError: "disk full",
    };
    expect(backupFailed(state)).toBe(true);
    expect(desktopBackupLine(state, now)).toEqual({ text: "Last backup failed", dot: "warn" });
    expect(desktopBackupLine({ ...state, lastFailureAt: "2026-05-13T09:00:00Z" }, now)).toEqual({ text: "Backed up 2 h ago", dot: "plain" });
    expect(desktopBackupLine(null, now).text).toBe("No backup yet");
  });

  it.each([
    [null, "Preview — data isn’t saved", "warn"],
    [{ state: "syncing" }, "Syncing…", "plain"],
    [{ state: "offline" }, "Offline — will sync later", "amber"],
    [{ state: "error" }, "Sync problem — tap for details", "warn"],
    [{ state: "idle", lastSyncedAt: "2026-05-13T11:59:50Z" }, "Synced just now", "plain"],
    [{ state: "idle" }, "Synced", "plain"],
  ])("web sync %j reads %s", (status, text, dot) => {
    expect(webSyncLine(status, now)).toEqual({ text, dot });
  });

  it("says where the data is kept in a build without an account, whose browser store holds it", () => {
    expect(webSyncLine(null, now, true)).toEqual({ text: "Saved in this browser", dot: "plain" });
    // A sync status always wins: the account is what keeps the data then.
    expect(webSyncLine({ state: "syncing" }, now, true).text).toBe("Syncing…");
  });
});

describe("appearance", () => {
  it("removes data-theme for the system theme and sets the rest", () => {
    const root = document.createElement("html");
    root.setAttribute("data-theme", "dark");
    expect(applyAppearance(root, DEFAULT_SETTINGS.appearance)).toBeNull();
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(root.style.getPropertyValue("--accent")).toBe("#1F7A89");
    expect(root.getAttribute("data-text")).toBe("default");
    expect(root.getAttribute("data-motion")).toBe("system");
    expect(applyAppearance(root, { theme: "dark", accent: "#AA3366", motion: "reduce", textSize: "large" })).toBe("dark");
    expect(root.getAttribute("data-theme")).toBe("dark");
    expect(root.getAttribute("data-text")).toBe("large");
  });

  it.each([
    ["url(https://collector.example/a.png)", "#1F7A89"],
    ["#fff; background: url(x)", "#1F7A89"],
    ["#8E4F86", "#8E4F86"],
  ])("puts the accent %j on the root as %j", (accent, shown) => {
    const root = document.createElement("html");
    applyAppearance(root, { ...DEFAULT_SETTINGS.appearance, accent });
    expect(root.style.getPropertyValue("--accent")).toBe(shown);
  });

  it.each([
    ["system", "user"],
    ["reduce", "always"],
    ["full", "never"],
  ] as const)("motion %s is %s", (setting, mode) => {
    expect(reducedMotionFor(setting)).toBe(mode);
  });

  it.each([
    ["Could not open database: file is not a database", ["Could not open database: file is not a database."]],
    ["The database failed its integrity check (ok).", ["The database failed its integrity check (ok)."]],
    ["Quillbee 2.0 made this data. Update first!", ["Quillbee 2.0 made this data. Update first!"]],
    [
      "The database failed its integrity check (*** in database main ***\nPage 4: btreeInitPage() returns error code 11\n\nTree 2 page 4 cell 0: invalid page number 9)",
      ["The database failed its integrity check (*** in database main ***", "Page 4: btreeInitPage() returns error code 11", "Tree 2 page 4 cell 0: invalid page number 9)."],
    ],
    ["", []],
  ])("shows the start-up error %j as finished lines", (text, lines) => {
    expect(errorLines(text)).toEqual(lines);
  });

  it("reads a backup's reason with its first hyphen as a blank", () => {
    expect(reasonLabel("pre-migration")).toBe("pre migration");
    expect(reasonLabel("manual")).toBe("manual");
  });
});
