import { describe, expect, it } from "vitest";
import firstScript from "../../../native/migrations/0001_init.sql?raw";
import { MIGRATIONS, SCHEMA_VERSION, migrationsFromScripts } from "./migrations";
import { NEWEST_SCHEMA_VERSION } from "./schemaVersion";

describe("migrations", () => {
  it("numbers the shared scripts by their file names, in order", () => {
    expect(MIGRATIONS.map((m) => [m.version, m.name])).toEqual([
      [1, "init"],
      [2, "focus"],
      [3, "google"],
      [4, "fsrs"],
      [5, "google_calendars"],
      [6, "foreign_key_indexes"],
    ]);
    expect(SCHEMA_VERSION).toBe(6);
    // The number the build counts for what needs no script's text.
    expect(NEWEST_SCHEMA_VERSION).toBe(SCHEMA_VERSION);
    expect(MIGRATIONS[0]?.sql).toBe(firstScript);
  });

  it.each([
    ["a gap", { "m/0001_a.sql": "", "m/0003_c.sql": "" }, "Migration 3 should be number 2"],
    ["a misnamed file", { "m/0001_a.sql": "", "m/2_b.sql": "" }, "Migration 2_b.sql is not named NNNN_name.sql"],
    ["no scripts", {}, "No migration scripts"],
  ])("refuses %s", (_case, scripts, text) => {
    expect(() => migrationsFromScripts(scripts)).toThrow(text);
  });

  it("sorts by number whatever order the paths come in", () => {
    const list = migrationsFromScripts({ "m/0002_b.sql": "B", "m/0001_a.sql": "A" });
    expect(list).toEqual([
      { version: 1, name: "a", sql: "A" },
      { version: 2, name: "b", sql: "B" },
    ]);
  });
});
