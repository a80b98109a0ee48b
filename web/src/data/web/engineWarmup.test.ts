import { describe, expect, it } from "vitest";
import { MIGRATIONS } from "../migrations";
import { warmEngine } from "./engineWarmup";
import { sqliteEngine } from "./sqliteEngine";

describe("readying the engine while the file is read", () => {
  it.each([
    ["runs every step while the read is under way", Infinity, MIGRATIONS.length],
    ["stops once the read has arrived", 2, 2],
    ["runs nothing when the read came first", 0, 0],
  ])("%s", async (_case, readArrivesAfter, steps) => {
    const sqlite3 = await sqliteEngine();
    let asked = 0;
    expect(await warmEngine(sqlite3, MIGRATIONS, () => asked++ >= readArrivesAfter)).toBe(steps);
  });

  it("ends quietly at a failing step", async () => {
    const sqlite3 = await sqliteEngine();
    const broken = MIGRATIONS.map((m) => (m.version === 2 ? { ...m, sql: "INSERT INTO no_such_table VALUES (1);" } : m));
    expect(await warmEngine(sqlite3, broken, () => false)).toBe(1);
  });
});
