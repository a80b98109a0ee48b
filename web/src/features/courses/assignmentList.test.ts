import { describe, expect, it } from "vitest";
import { applyStatusChip, filterByCourseAndKind, groupAssignments, noMatchTexts, type ListedAssignment } from "./assignmentList";

const TODAY = "2026-10-14"; // Wednesday
type Item = ListedAssignment & { id: number };
const item = (id: number, dueDate: string | null, status = "todo", courseId: number | null = 1, kind: Item["kind"] = "assignment"): Item => ({
  id,
  dueDate,
  status,
  courseId,
  kind,
});

const LIST = [
  item(1, "2026-10-12"),
  item(2, "2026-10-13", "done"),
  item(3, "2026-10-14", "in_progress", 2, "quiz"),
  item(4, "2026-10-15"),
  item(5, "2026-10-17", "todo", null, "lab"),
  item(6, "2026-10-22", "done"),
  item(7, "2026-11-30"),
  item(8, null),
];
const ids = (list: { id: number }[]) => list.map((x) => x.id);

describe("assignment list", () => {
  it.each([
    ["open", [1, 3, 4, 5, 7, 8]],
    ["overdue", [1]],
    ["done", [6, 2]],
    ["all", [1, 2, 3, 4, 5, 6, 7, 8]],
  ] as const)("the %s chip", (chip, expected) => {
    expect(ids(applyStatusChip(LIST, chip, TODAY))).toEqual(expected);
  });

  it("filters by course and type", () => {
    expect(ids(filterByCourseAndKind(LIST, { courseId: 2, kind: null }))).toEqual([3]);
    expect(ids(filterByCourseAndKind(LIST, { courseId: null, kind: "lab" }))).toEqual([5]);
    expect(ids(filterByCourseAndKind(LIST, { courseId: 1, kind: "lab" }))).toEqual([]);
  });

  it("groups by when work is due, leaving out empty groups", () => {
    const groups = groupAssignments(LIST, "all", TODAY);
    expect(groups.map((g) => [g.title, ids(g.items)])).toEqual([
      ["Overdue", [1]],
      ["Today", [3]],
      ["Tomorrow", [4]],
      ["Later this week", [5]],
      ["Next week", [6]],
      ["Later", [7]],
      ["Earlier", [2]],
      ["No due date", [8]],
    ]);
  });

  it("puts everything under Completed for the Done chip", () => {
    const done = applyStatusChip(LIST, "done", TODAY);
    expect(groupAssignments(done, "done", TODAY).map((g) => [g.title, ids(g.items)])).toEqual([["Completed", [6, 2]]]);
    expect(groupAssignments([], "done", TODAY)).toEqual([]);
  });

  it.each([
    ["overdue", 0, false, "Nothing overdue", "Every open assignment is finished."],
    ["open", 0, false, "All caught up", "Every open assignment is finished."],
    ["overdue", 12, false, "Nothing overdue", "None of the 12 open assignments is past its due date."],
    ["overdue", 1, false, "Nothing overdue", "The one open assignment isn’t past its due date."],
    ["overdue", 0, true, "Nothing overdue", "Try a different filter."],
    ["open", 0, true, "All caught up", "Try a different filter."],
    ["done", 3, false, "Nothing matches", "Try a different filter."],
    ["all", 0, true, "Nothing matches", "Try a different filter."],
  ] as const)("no match under %s with %i open (narrowed: %s)", (chip, open, narrowed, title, text) => {
    expect(noMatchTexts(chip, { open, narrowed })).toEqual({ title, text });
  });
});
