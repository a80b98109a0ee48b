import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDatabaseForTests, setDatabase } from "../data/db";
import { createMemoryDatabase, type MemoryDatabase } from "../data/memoryDatabase";
import { onTablesChanged } from "../data/versions";
import { DEFAULT_SETTINGS } from "./defaults";
import { clearDraft, loadDraft, saveDraft } from "./drafts";
import { loadSettings, mergeSettings, saveSection } from "./settings";

describe("mergeSettings", () => {
  it("gives exactly the defaults for an empty table, as a copy", () => {
    const settings = mergeSettings([]);
    expect(settings).toEqual(DEFAULT_SETTINGS);
    settings.planner.minutesByWeekday.push(1);
    expect(DEFAULT_SETTINGS.planner.minutesByWeekday).toHaveLength(7);
  });

  it("lays a stored section over its defaults one level deep", () => {
    const settings = mergeSettings([
      { key: "planner", value: '{"startTime":"19:30"}' },
      { key: "google", value: '{"courseCalendars":{"3":"abc"},"dueReminders":[60],"extra":1}' },
    ]);
    expect(settings.planner).toEqual({ ...DEFAULT_SETTINGS.planner, startTime: "19:30" });
    expect(settings.google.courseCalendars).toEqual({ "3": "abc" });
    expect(settings.google.dueReminders).toEqual([60]);
    expect((settings.google as unknown as { extra: number }).extra).toBe(1);
    expect(settings.google.deadlines).toBe(true);
  });

  it.each([
    ["appearance", "not json"],
    ["appearance", "[1,2]"],
    ["appearance", "null"],
    ["appearance", '"dark"'],
  ])("falls back to the defaults for a %s row holding %s", (key, value) => {
    const settings = mergeSettings([
      { key, value },
      { key: "profile", value: '{"name":"Ada"}' },
    ]);
    expect(settings.appearance).toEqual(DEFAULT_SETTINGS.appearance);
    expect(settings.profile.name).toBe("Ada");
  });

  it("ignores drafts and rows that name no section", () => {
    const settings = mergeSettings([
      { key: "draft.new-course", value: '{"f":{"name":"X"}}' },
      { key: "colour", value: '{"a":1}' },
      { key: "constructor", value: '{"a":1}' },
      { key: "__proto__", value: '{"a":1}' },
    ]);
    expect(settings).toEqual(DEFAULT_SETTINGS);
  });
});

describe("stored settings", () => {
  let db: MemoryDatabase;
  beforeEach(async () => {
    db = await createMemoryDatabase();
    setDatabase(db);
  });
  afterEach(() => {
    db.close();
    resetDatabaseForTests();
  });

  it("saves a whole section, keeping one row with the newer value, and invalidates settings", async () => {
    const changed = vi.fn();
    const stop = onTablesChanged(changed);
    await saveSection("backup", { ...DEFAULT_SETTINGS.backup, intervalHours: 0 });
    await db.execute("UPDATE settings SET updated_at = '2000-01-01T00:00:00Z'");
    await saveSection("backup", { ...DEFAULT_SETTINGS.backup, intervalHours: 12 });
    const rows = await db.select("SELECT key, value, updated_at FROM settings");
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ key: "backup", value: '{"intervalHours":12,"keep":20}' });
    expect(rows[0]!.updated_at).not.toBe("2000-01-01T00:00:00Z");
    expect((await loadSettings()).backup.intervalHours).toBe(12);
    expect(changed.mock.calls).toEqual([[["settings"]], [["settings"]]]);
    stop();
  });

  it("keeps drafts apart from sections and invalidates nothing for them", async () => {
    const changed = vi.fn();
    const stop = onTablesChanged(changed);
    expect(await loadDraft("new-course")).toBeNull();
    await saveDraft("new-course", { f: { name: "Biology" }, cats: [] });
    await saveDraft("new-course", { f: { name: "Biology 2" }, cats: [] });
    expect(await loadDraft("new-course")).toEqual({ f: { name: "Biology 2" }, cats: [] });
    expect(await loadSettings()).toEqual(DEFAULT_SETTINGS);
    await db.execute("INSERT INTO settings (key, value) VALUES ('draft.new-assignment', '{broken')");
    expect(await loadDraft("new-assignment")).toBeNull();
    await clearDraft("new-course");
    expect(await loadDraft("new-course")).toBeNull();
    expect(changed).not.toHaveBeenCalled();
    stop();
  });

  it("leaves the stored section and the versions alone when the write fails", async () => {
    setDatabase({ ...db, execute: async () => Promise.reject("database or disk is full") });
    const changed = vi.fn();
    const stop = onTablesChanged(changed);
    await expect(saveSection("profile", { name: "A", program: "", school: "" })).rejects.toBe("database or disk is full");
    expect(changed).not.toHaveBeenCalled();
    stop();
  });
});
