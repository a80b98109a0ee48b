import { describe, expect, it } from "vitest";
import { isTrashTable, purgeConfirm, purgeDoneText, purgeFailedText, TRASH_TABLES } from "./trashTexts";

const note = { table: "notes", title: "Week 3" };
const course = { table: "courses", title: "BIO 101 — Cell Biology" };

describe("the permanent-delete confirmation", () => {
  it.each([
    [[note], true, "Permanently delete “Week 3”?", "This can’t be undone from Recently deleted. A safety backup is made first, so it can still be recovered by restoring that backup."],
    [[note], false, "Permanently delete “Week 3”?", "This can’t be undone from Recently deleted."],
    [
      [note, course],
      true,
      "Permanently delete 2 items?",
      "This can’t be undone from Recently deleted. Deleting a course also deletes its assignments, events, notes and grading. A safety backup is made first, so it can still be recovered by restoring that backup.",
    ],
    [[course], false, "Permanently delete “BIO 101 — Cell Biology”?", "This can’t be undone from Recently deleted. Deleting a course also deletes its assignments, events, notes and grading."],
  ])("%j, safety backup %s", (items, safetyBackup, title, message) => {
    expect(purgeConfirm(items, { safetyBackup })).toEqual({ title, message, confirmLabel: "Delete permanently", destructive: true });
  });

  it("names the outcome", () => {
    expect(purgeDoneText([note])).toBe("Deleted “Week 3”");
    expect(purgeDoneText([note, course])).toBe("Deleted 2 items");
    expect(purgeFailedText("disk I/O error")).toBe("Nothing was deleted: disk I/O error");
  });
});

describe("the ten tables", () => {
  it("admits exactly the ten", () => {
    expect(TRASH_TABLES).toHaveLength(10);
    for (const t of TRASH_TABLES) expect(isTrashTable(t)).toBe(true);
    for (const t of ["settings", "activity", "notes; DROP TABLE courses", "constructor", "", null, 3]) expect(isTrashTable(t)).toBe(false);
  });
});
