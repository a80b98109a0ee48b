import { afterEach, describe, expect, it, vi } from "vitest";
import { createDesktopAdapter, getDatabase, ref, resetDatabaseForTests, resolveRefs, setDatabase } from "./db";
import { fakeAdapter } from "../test/fakeAdapter";

afterEach(() => resetDatabaseForTests());

describe("installed database", () => {
  it("fails before boot installs one", () => {
    expect(() => getDatabase()).toThrow("Database not initialised");
    const adapter = fakeAdapter();
    setDatabase(adapter);
    expect(getDatabase()).toBe(adapter);
  });
});

describe("resolveRefs", () => {
  const results = [
    { changes: 1, lastInsertId: 11 },
    { changes: 1, lastInsertId: 12 },
  ];
  it("replaces each reference by the lastInsertId it names", () => {
    expect(resolveRefs(["a", ref(1), null, ref(0), true], results)).toEqual(["a", 12, null, 11, true]);
    expect(resolveRefs(undefined, results)).toEqual([]);
  });

  it.each([2, 5, -1, 0.5])("refuses a reference to statement %d that has not run", (k) => {
    expect(() => resolveRefs([ref(k)], results)).toThrow("Statement references a later statement");
  });
});

describe("createDesktopAdapter", () => {
  it("sends the three SQL commands and returns their replies unchanged", async () => {
    const invoke = vi.fn(async (cmd: string) =>
      cmd === "db_select" ? [{ course_id: 1 }] : cmd === "db_execute" ? { changes: 2, lastInsertId: 0 } : [],
    );
    const db = await createDesktopAdapter(async () => invoke as never);
    expect(db.kind).toBe("desktop");
    expect(await db.select("SELECT ?1", [1])).toEqual([{ course_id: 1 }]);
    expect(await db.execute("DELETE FROM x")).toEqual({ changes: 2, lastInsertId: 0 });
    await db.transaction([{ sql: "A" }, { sql: "B", params: [ref(0)] }]);
    await db.transactionAfterBackup!([{ sql: "C" }], "pre-delete");
    expect(invoke.mock.calls).toEqual([
      ["db_select", { sql: "SELECT ?1", params: [1] }],
      ["db_execute", { sql: "DELETE FROM x", params: [] }],
      [
        "db_transaction",
        {
          statements: [
            { sql: "A", params: [] },
            { sql: "B", params: [{ $ref: 0 }] },
          ],
        },
      ],
      ["db_transaction", { statements: [{ sql: "C", params: [] }], safetyBackup: "pre-delete" }],
    ]);
  });
});
