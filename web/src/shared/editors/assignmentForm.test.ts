import { describe, expect, it } from "vitest";
import type { Assignment } from "../../data/entities";
import {
  blankAssignmentForm,
  categoryHint,
  courseChoices,
  editOf,
  extraReminderChoice,
  formFromAssignment,
  isFormValid,
  MAX_ERROR,
  NAME_ERROR,
  nameError,
  numberErrors,
  dueDateError,
  restoreAssignmentDraft,
  type AssignmentForm,
} from "./assignmentForm";
import { MARK_ERROR, MARK_TOO_HIGH, MARK_TOO_LARGE, MINUTES_ERROR } from "./numberChecks";
import { DATE_YEAR_ERROR } from "../../lib/dates";

const blank = blankAssignmentForm({ enabled: false, defaultReminderMinutes: 1440 });
const form = (over: Partial<AssignmentForm> = {}): AssignmentForm => ({ ...blank, title: "Lab report", ...over });

describe("a new assignment", () => {
  it("takes the default reminder only while notifications are on", () => {
    expect(blank.reminderMinutes).toBeNull();
    expect(blankAssignmentForm({ enabled: true, defaultReminderMinutes: 60 }).reminderMinutes).toBe(60);
    expect(blank).toMatchObject({ kind: "assignment", priority: 1, pointsEarned: null, extraCredit: false });
  });

  it.each([
    ["nothing stored", null, null],
    ["a text", "Essay", null],
    ["a draft without name or notes", { title: " ", dueDate: "2026-10-20" }, null],
    ["a draft with notes only", { notes: "chapter 4" }, { ...blank, notes: "chapter 4" }],
    ["a draft with a name", { title: "Essay", courseId: 3 }, { ...blank, title: "Essay", courseId: 3 }],
  ])("restores %s as %j", (_what, draft, expected) => {
    expect(restoreAssignmentDraft(draft, blank)).toEqual(expected);
  });
});

describe("refusals", () => {
  it.each([
    ["a plain form", form(), { estimatedMinutes: null, pointsEarned: null, pointsPossible: null }, true],
    ["a mark out of 10", form({ pointsEarned: 8, pointsPossible: 10 }), { estimatedMinutes: null, pointsEarned: null, pointsPossible: null }, true],
    ["a mark above the maximum", form({ pointsEarned: 12, pointsPossible: 10 }), { estimatedMinutes: null, pointsEarned: null, pointsPossible: null }, true],
    ["a mark of 0", form({ pointsEarned: 0, pointsPossible: 10 }), { estimatedMinutes: null, pointsEarned: null, pointsPossible: null }, true],
    ["extra credit at twice the maximum", form({ pointsEarned: 20, pointsPossible: 10 }), { estimatedMinutes: null, pointsEarned: null, pointsPossible: null }, true],
    ["a mark beyond twice the maximum", form({ pointsEarned: 20.5, pointsPossible: 10 }), { estimatedMinutes: null, pointsEarned: MARK_TOO_HIGH, pointsPossible: null }, false],
    ["a mark of 1e9 out of 10", form({ pointsEarned: 1e9, pointsPossible: 10 }), { estimatedMinutes: null, pointsEarned: MARK_TOO_HIGH, pointsPossible: null }, false],
    ["a mark without a maximum", form({ pointsEarned: 8 }), { estimatedMinutes: null, pointsEarned: MAX_ERROR, pointsPossible: null }, false],
    ["a negative mark", form({ pointsEarned: -5, pointsPossible: 10 }), { estimatedMinutes: null, pointsEarned: MARK_ERROR, pointsPossible: null }, false],
    ["a maximum of 0", form({ pointsPossible: 0 }), { estimatedMinutes: null, pointsEarned: null, pointsPossible: MARK_ERROR }, false],
    ["a negative estimate", form({ estimatedMinutes: -30 }), { estimatedMinutes: MINUTES_ERROR, pointsEarned: null, pointsPossible: null }, false],
    ["marks no course sets", form({ pointsEarned: 1e308, pointsPossible: 1e308 }), { estimatedMinutes: null, pointsEarned: MARK_TOO_LARGE, pointsPossible: MARK_TOO_LARGE }, false],
    ["no name", form({ title: "  " }), { estimatedMinutes: null, pointsEarned: null, pointsPossible: null }, false],
  ])("%s", (_what, values, errors, valid) => {
    expect(numberErrors(values)).toEqual(errors);
    expect(isFormValid(values)).toBe(valid);
  });

  it("refuses a due date outside four-digit years, which a date field takes", () => {
    expect(dueDateError(form({ dueDate: "275760-09-13" }))).toBe(DATE_YEAR_ERROR);
    expect(isFormValid(form({ dueDate: "275760-09-13" }))).toBe(false);
    expect(isFormValid(form({ dueDate: "2026-10-20" }))).toBe(true);
    expect(isFormValid(form({ dueDate: "" }))).toBe(true);
  });

  it("names a missing name only once it is to be shown", () => {
    expect(nameError(form({ title: "" }), false)).toBeNull();
    expect(nameError(form({ title: " " }), true)).toBe(NAME_ERROR);
    expect(nameError(form(), true)).toBeNull();
  });
});

describe("storing", () => {
  it("stores empty date and time as none, trims the name and writes the flags as 0/1", () => {
    expect(editOf(form({ title: "  Lab  ", dueDate: "", dueTime: "", extraCredit: true }))).toMatchObject({
      title: "Lab",
      dueDate: null,
      dueTime: null,
      extraCredit: 1,
      excluded: 0,
    });
  });

  it("opens a stored assignment with its flags as switches and no date as empty", () => {
    const stored = { ...editOf(form()), id: 1, status: "todo", extraCredit: 0, excluded: 1, dueDate: null, dueTime: "17:00" } as unknown as Assignment;
    expect(formFromAssignment(stored)).toMatchObject({ extraCredit: false, excluded: true, dueDate: "", dueTime: "17:00" });
  });
});

describe("menus", () => {
  it("offers the active courses and the archived one the form opened with", () => {
    const courses = [
      { id: 1, archived: 0 },
      { id: 2, archived: 1 },
      { id: 3, archived: 1 },
    ];
    expect(courseChoices(courses, 2).map((c) => c.id)).toEqual([1, 2]);
    expect(courseChoices(courses, null).map((c) => c.id)).toEqual([1]);
  });

  it.each([
    [null, undefined, "Choose a course first"],
    [3, undefined, undefined],
    [3, [], "This course totals points (no categories)"],
    [3, [{ id: 1 }], undefined],
  ])("hints the category menu for course %s with categories %j: %s", (courseId, categories, hint) => {
    expect(categoryHint(courseId, categories)).toBe(hint);
  });

  it.each([
    [null, null],
    [1440, null],
    [90, 90],
  ])("a reminder of %s minutes needs an extra choice: %s", (minutes, extra) => {
    expect(extraReminderChoice(minutes)).toBe(extra);
  });
});
