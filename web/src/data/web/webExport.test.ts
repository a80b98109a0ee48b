import { describe, expect, it } from "vitest";
import { createMemoryDatabase } from "../memoryDatabase";
import { backupFileName, exportFileName, exportTablesJson, fileStamp } from "./webExport";

const NOW = new Date("2026-03-02T09:05:59.123Z");

describe("taking the web edition's data away", () => {
  it("stamps file names with the UTC minute", () => {
    expect(fileStamp(NOW)).toBe("2026-03-02-09-05");
    expect(backupFileName(NOW)).toBe("Quillbee backup 2026-03-02-09-05.sqlite3");
    expect(exportFileName(NOW)).toBe("Quillbee export 2026-03-02-09-05.json");
  });

  it("exports every table but the calendar bookkeeping, in name order, with two-space indentation", async () => {
    const db = await createMemoryDatabase();
    await db.execute("INSERT INTO courses (code, name) VALUES ('BIO 101', 'Cell Biology')");
    const text = await exportTablesJson(db, NOW);
    const doc = JSON.parse(text);
    expect(doc.app).toBe("Quillbee");
    expect(doc.exportedAt).toBe("2026-03-02T09:05:59.123Z");
    const names = Object.keys(doc.tables);
    expect(names).toEqual([...names].sort());
    expect(names).not.toContain("google_sync");
    expect(names).toContain("meta");
    expect(doc.tables.courses).toMatchObject([{ code: "BIO 101", name: "Cell Biology" }]);
    expect(text).toContain('\n  "exportedAt"');
    db.close();
  });
});
