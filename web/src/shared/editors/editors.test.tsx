import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { byText, click, key, waitFor } from "../../test/render";
import { AssignmentEditor } from "./AssignmentEditor";
import { MAX_ERROR, NAME_ERROR } from "./assignmentForm";
import { CourseEditor } from "./CourseEditor";
import { COURSE_NAME_ERROR, CATEGORY_NAME_ERROR } from "./courseForm";
import { MARK_ERROR, MINUTES_ERROR, TARGET_ERROR, UNITS_ERROR, WEIGHT_ERROR } from "./numberChecks";
import { FIX_TO_SAVE } from "./SaveStatus";
import { getAssignment, getCourse, insertAssignment, insertCourse, listCategories, setCourseArchived } from "../../data/entities";
import { COURSE_COLORS } from "../../data/entities";
import { RETRY_LONGEST_MS } from "../../data";
import { advance, closeApp, openDatabase, refuseWrites, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import { UNSAVED_CLOSE } from "./useCloseSaved";
import type { Assignment, Course } from "../../data/entities";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const field = (placeholder: string) => document.querySelector<HTMLInputElement>(`[placeholder="${placeholder}"]`);
const button = (label: string) => byText(document.body, label, "button");

function Host({ assignment, course }: { assignment?: Assignment | null; course?: Course | null }) {
  const [open, setOpen] = useState(true);
  return course !== undefined ? (
    <CourseEditor open={open} onClose={() => setOpen(false)} course={course} />
  ) : (
    <AssignmentEditor open={open} onClose={() => setOpen(false)} assignment={assignment ?? null} />
  );
}

describe("AssignmentEditor", () => {
  it("asks for a name and for the maximum marks before adding", async () => {
    const t = await renderApp(db, <Host />);
    await click(button("Add assignment"));
    await settle();
    expect(document.body.textContent).toContain(NAME_ERROR);
    await typeInto(field("e.g. Lab report 3"), "Quiz 1");
    await typeInto(field("Not graded"), "8");
    expect(document.body.textContent).toContain(MAX_ERROR);
    await click(button("Add assignment"));
    await settle();
    expect(t.rows("SELECT * FROM assignments")).toEqual([]);
    await typeInto(field("e.g. 50"), "10");
    await click(button("Add assignment"));
    await settle();
    expect(t.rows("SELECT title, points_earned, points_possible, status, completed_at IS NOT NULL AS completed FROM assignments")).toEqual([
      { title: "Quiz 1", points_earned: 8, points_possible: 10, status: "done", completed: 1 },
    ]);
    expect(document.querySelector(".dialog")).toBeNull();
  });

  it("keeps a draft of a new assignment and restores it, until discarded", async () => {
    const first = await renderApp(db, <Host />);
    await typeInto(field("e.g. Lab report 3"), "Essay plan");
    await advance(700);
    expect(first.rows("SELECT key FROM settings WHERE key LIKE 'draft.%'")).toEqual([{ key: "draft.new-assignment" }]);
    await first.view.unmount();
    await renderApp(db, <Host />);
    await settle();
    expect(field("e.g. Lab report 3")!.value).toBe("Essay plan");
    expect(document.body.textContent).toContain("Restored the draft you were working on.");
    await click(button("Discard"));
    await settle();
    expect(first.rows("SELECT key FROM settings WHERE key LIKE 'draft.%'")).toEqual([]);
  });

  it("saves edits by itself and a first mark finishes the work", async () => {
    const id = await insertAssignment({ title: "Lab 2", courseId: null, pointsPossible: 20 });
    const t = await renderApp(db, <Host assignment={(await getAssignment(id))!} />);
    await typeInto(field("Not graded"), "15");
    await advance(900);
    expect(await getAssignment(id)).toMatchObject({ pointsEarned: 15, status: "done" });
    expect((await getAssignment(id))!.completedAt).toMatch(/Z$/);
    await typeInto(field("e.g. Lab report 3"), "");
    expect(document.body.textContent).toContain("Fix the highlighted field to keep saving");
    await click(button("Done"));
    await settle();
    expect((await getAssignment(id))!.title).toBe("Lab 2");
    expect(t.rows("SELECT kind FROM activity")).toEqual([{ kind: "created" }]);
  });

  it("does not close over an edit the full disk refused without asking, and keeps it when closed anyway", async () => {
    const id = await insertAssignment({ title: "Lab 4", courseId: null });
    await renderApp(db, <Host assignment={(await getAssignment(id))!} />);
    refuseWrites("database or disk is full");
    await typeInto(field("e.g. Lab report 3"), "Lab 4, final");
    await advance(900);
    await settle();
    expect(document.querySelector(".save-status")?.textContent).toBe("Not saved: database or disk is full");
    const asked = () => byText(document.body, UNSAVED_CLOSE.title, "h2");
    await click(button("Done"));
    await settle();
    expect(asked()).not.toBeNull();
    await click(button("Cancel"));
    await settle();
    expect(document.querySelector('[role="dialog"] h2')?.textContent).toBe("Edit assignment");
    await click(button("Done"));
    await settle();
    await click(button(UNSAVED_CLOSE.confirmLabel));
    await settle();
    expect(document.querySelector(".dialog")).toBeNull();
    expect((await getAssignment(id))!.title).toBe("Lab 4");
    refuseWrites(null);
    await advance(RETRY_LONGEST_MS);
    await settle();
    expect((await getAssignment(id))!.title).toBe("Lab 4, final");
  });

  it("adds with Enter in a field, once however often it is pressed", async () => {
    const t = await renderApp(db, <Host />);
    await typeInto(field("e.g. Lab report 3"), "Read chapter 4");
    const name = field("e.g. Lab report 3")!;
    const first = await key(name, { key: "Enter" });
    await key(name, { key: "Enter" });
    await settle();
    expect(first.defaultPrevented).toBe(true);
    expect(t.rows("SELECT title FROM assignments")).toEqual([{ title: "Read chapter 4" }]);
    expect(document.querySelector(".dialog")).toBeNull();
  });

  it.each([
    ["a negative mark", "Not graded", "-5", MARK_ERROR],
    ["a maximum of 0", "e.g. 50", "0", MARK_ERROR],
    ["a negative maximum", "e.g. 50", "-10", MARK_ERROR],
    ["a negative estimate", "e.g. 90", "-30", MINUTES_ERROR],
  ])("refuses %s with a message and leaves it as typed", async (_what, placeholder, typed, message) => {
    const t = await renderApp(db, <Host />);
    await typeInto(field("e.g. Lab report 3"), "Problem set");
    if (placeholder === "Not graded") await typeInto(field("e.g. 50"), "10");
    await typeInto(field(placeholder), typed);
    expect(document.querySelector(".field-error")?.textContent).toBe(message);
    expect(field(placeholder)!.value).toBe(typed);
    await click(button("Add assignment"));
    await settle();
    expect(t.rows("SELECT * FROM assignments")).toEqual([]);
    expect(document.querySelector(".dialog")).not.toBeNull();
  });

  it("never saves a refused mark of existing work, nor marks it done", async () => {
    const id = await insertAssignment({ title: "Lab 3", courseId: null, pointsPossible: 10 });
    await renderApp(db, <Host assignment={(await getAssignment(id))!} />);
    await typeInto(field("Not graded"), "-5");
    await advance(900);
    expect(document.body.textContent).toContain(MARK_ERROR);
    expect(document.body.textContent).toContain(FIX_TO_SAVE);
    await click(button("Done"));
    await settle();
    expect(await getAssignment(id)).toMatchObject({ pointsEarned: null, status: "todo" });
  });

  it("adds with its mark in one write: after a failed add, adding again makes one assignment", async () => {
    const t = await renderApp(db, <Host />);
    await typeInto(field("e.g. Lab report 3"), "Quiz 1");
    await typeInto(field("Not graded"), "8");
    await typeInto(field("e.g. 50"), "10");
    await advance(700);
    expect(t.rows("SELECT key FROM settings WHERE key LIKE 'draft.%'")).toEqual([{ key: "draft.new-assignment" }]);
    // The last step of adding, the draft's removal, fails.
    db.raw.exec("CREATE TEMP TRIGGER stuck_draft BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'settings are read-only'); END");
    await click(button("Add assignment"));
    await settle();
    expect(toastTexts().join(" ")).toContain("settings are read-only");
    expect(t.rows("SELECT * FROM assignments")).toEqual([]);
    db.raw.exec("DROP TRIGGER stuck_draft");
    await click(button("Add assignment"));
    await settle();
    expect(t.rows("SELECT title, points_earned, status FROM assignments")).toEqual([{ title: "Quiz 1", points_earned: 8, status: "done" }]);
    expect(t.rows("SELECT key FROM settings WHERE key LIKE 'draft.%'")).toEqual([]);
    expect(document.querySelector(".dialog")).toBeNull();
  });

  it("offers the archived course a new assignment starts in", async () => {
    const id = await insertCourse({ code: "OLD 1", name: "Old", term: "", instructor: "", credits: 3, color: COURSE_COLORS[0]! }, []);
    await setCourseArchived({ id, code: "OLD 1", name: "Old" }, true);
    const t = await renderApp(db, <AssignmentEditor open onClose={() => undefined} defaults={{ courseId: id }} />);
    const course = document.querySelector<HTMLSelectElement>("select option[value=''] ")!.parentElement as HTMLSelectElement;
    expect([...course.options].map((o) => o.text)).toEqual(["No course", "OLD 1 — Old"]);
    expect(course.value).toBe(String(id));
    await typeInto(field("e.g. Lab report 3"), "Late lab");
    await click(button("Add assignment"));
    await settle();
    expect(t.rows("SELECT course_id FROM assignments")).toEqual([{ course_id: id }]);
  });

  it("names a renamed assignment by its new title when deleting it", async () => {
    const id = await insertAssignment({ title: "Draft essay", courseId: null });
    const t = await renderApp(db, <Host assignment={(await getAssignment(id))!} />);
    await typeInto(field("e.g. Lab report 3"), "Final essay");
    await click(button("Delete"));
    await settle();
    expect(toastTexts()).toContain("Moved “Final essay” to Recently deleted");
    expect(t.rows("SELECT title, deleted_at IS NOT NULL AS gone FROM assignments")).toEqual([{ title: "Final essay", gone: 1 }]);
  });

});

describe("CourseEditor", () => {
  it("creates a course with the next free colour, its term and its categories", async () => {
    await insertCourse({ code: "A 1", name: "First", term: "Fall 2026", instructor: "", credits: 3, color: COURSE_COLORS[0]! }, []);
    const t = await renderApp(db, <Host course={null} />);
    expect(field("e.g. Fall 2026")!.value).toBe("Fall 2026");
    // The next free colour is chosen, and every swatch is announced by its name, not its code.
    expect(document.querySelector('[role="radio"][aria-checked="true"]')!.getAttribute("aria-label")).toBe("Green");
    expect([...document.querySelectorAll('[aria-label="Course colour"] [role="radio"]')].map((r) => r.getAttribute("aria-label"))).toEqual([
      "Teal",
      "Green",
      "Indigo",
      "Orange",
      "Raspberry",
      "Blue",
      "Ochre",
      "Violet",
    ]);
    await click(button("Add category"));
    await click(button("Create course"));
    await settle();
    expect(document.body.textContent).toContain(COURSE_NAME_ERROR);
    expect(document.body.textContent).toContain(CATEGORY_NAME_ERROR);
    await typeInto(field("e.g. Introduction to Cell Biology"), "Cell Biology");
    await typeInto(field("Category"), "Labs");
    await typeInto(document.querySelector('[aria-label="Weight percent"]'), "40");
    expect(document.body.textContent).toContain("Total 40% — usually 100%");
    await typeInto(document.querySelector('[aria-label="Weight percent"]'), "-5");
    expect(document.body.textContent).toContain(WEIGHT_ERROR);
    expect(document.querySelector<HTMLInputElement>('[aria-label="Weight percent"]')!.value).toBe("-5");
    await typeInto(document.querySelector('[aria-label="Weight percent"]'), "40");
    await click(button("Create course"));
    await settle();
    const [row] = t.rows("SELECT id, name, color, credits, term FROM courses WHERE name = 'Cell Biology'");
    expect(row).toMatchObject({ color: COURSE_COLORS[1], credits: 1.5, term: "Fall 2026" });
    expect((await listCategories(Number(row!.id))).map((c) => [c.name, c.weight])).toEqual([["Labs", 40]]);
  });

  it("saves edits of categories and gives new lines their stored ids", async () => {
    const id = await insertCourse({ code: "B 2", name: "Bio", term: "", instructor: "", credits: 3, color: "#1F7A89" }, [
      { name: "Labs", weight: 50, dropLowest: 0 },
    ]);
    await renderApp(db, <Host course={(await getCourse(id))!} />);
    await waitFor(() => field("Category")?.value === "Labs");
    await click(button("Add category"));
    const names = document.querySelectorAll<HTMLInputElement>('[placeholder="Category"]');
    await typeInto(names[1]!, "Final");
    await advance(900);
    await settle();
    expect((await listCategories(id)).map((c) => c.name)).toEqual(["Labs", "Final"]);
    await typeInto(document.querySelectorAll<HTMLInputElement>('[placeholder="Category"]')[1]!, "Final exam");
    await advance(900);
    await settle();
    expect((await listCategories(id)).map((c) => c.name)).toEqual(["Labs", "Final exam"]);
    expect(document.body.textContent).toContain("Removing a category keeps its marks; those assessments become uncategorised.");
  });
});

describe("CourseEditor refusals", () => {
  it.each([
    ["a target of 150", "e.g. 85", "150", TARGET_ERROR],
    ["a target below 0", "e.g. 85", "-1", TARGET_ERROR],
  ])("refuses %s with a message when creating", async (_what, placeholder, typed, message) => {
    const t = await renderApp(db, <Host course={null} />);
    await typeInto(field("e.g. Introduction to Cell Biology"), "Cell Biology");
    await typeInto(field(placeholder), typed);
    await click(button("Create course"));
    await settle();
    expect(document.body.textContent).toContain(message);
    expect(field(placeholder)!.value).toBe(typed);
    expect(t.rows("SELECT * FROM courses")).toEqual([]);
  });

  it("refuses negative units and a target of 150 while editing, and saves neither", async () => {
    const id = await insertCourse({ code: "B 2", name: "Bio", term: "", instructor: "", credits: 3, color: "#1F7A89" }, []);
    await renderApp(db, <Host course={(await getCourse(id))!} />);
    await settle();
    await typeInto(field("e.g. 85"), "150");
    await typeInto(document.querySelector('input[step="0.5"]'), "-2");
    await advance(900);
    expect(document.body.textContent).toContain(TARGET_ERROR);
    expect(document.body.textContent).toContain(UNITS_ERROR);
    expect(document.body.textContent).toContain(FIX_TO_SAVE);
    await click(button("Done"));
    await settle();
    expect(await getCourse(id)).toMatchObject({ targetGrade: null, credits: 3 });
  });
});
