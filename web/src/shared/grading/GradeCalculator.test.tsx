import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { getAssignment, getCourse, insertAssignment, insertCourse, listCategories, updateAssignment } from "../../data/entities";
import { closeApp, openDatabase, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { byText, click, waitFor } from "../../test/render";
import { GradeCalculator, MARK_ERROR, SETUP_TEXT, targetNote } from "./GradeCalculator";
import type { GradeResult } from "../../engines/grading/gradeMath";
import Grades, { gpaSubtitle } from "../../features/grades/GradesPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

async function workedExample() {
  const id = await insertCourse({ code: "BIOL 186", name: "Cell Biology", term: "", instructor: "", credits: 3, color: "#1F7A89" }, [
    { name: "Labs", weight: 20, dropLowest: 0 },
    { name: "Midterm", weight: 30, dropLowest: 0 },
    { name: "Final", weight: 50, dropLowest: 0 },
  ]);
  const [labs, midterm, final] = await listCategories(id);
  await insertAssignment({ title: "Lab 1", courseId: id, categoryId: labs!.id, pointsPossible: 10 });
  await insertAssignment({ title: "Lab 2", courseId: id, categoryId: labs!.id, pointsPossible: 10 });
  await insertAssignment({ title: "Midterm", courseId: id, categoryId: midterm!.id, pointsPossible: 100 });
  await insertAssignment({ title: "Final", courseId: id, categoryId: final!.id, pointsPossible: 100 });
  await db.execute("UPDATE assignments SET points_earned = 8, status = 'done' WHERE title = 'Lab 1'");
  await db.execute("UPDATE assignments SET points_earned = 9, status = 'done' WHERE title = 'Lab 2'");
  await db.execute("UPDATE courses SET target_grade = 80");
  return id;
}

const figures = () => [...document.querySelectorAll(".figure")].map((f) => f.textContent);
const markField = (title: string) => document.querySelector<HTMLInputElement>(`[aria-label="Mark for ${title}"]`)!;

async function leave(input: HTMLInputElement) {
  await act(async () => {
    input.focus();
    input.blur();
  });
  await settle();
}

describe("GradeCalculator", () => {
  it("shows the worked example to the decimal", async () => {
    const id = await workedExample();
    await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    const [current, secured, projected, target] = figures();
    expect(current).toContain("85.0%");
    expect(current).toContain("A · 8 grade points");
    expect(current).toContain("Actual, from 20% of the course graded");
    expect(secured).toContain("17.0 / 100");
    expect(projected).toContain("85.0%");
    expect(projected).toContain("If you keep your current averages");
    expect(target).toContain("Average 78.8% on the remaining 80%");
    expect(document.body.textContent).toContain("Possible range 17.0% – 97.0%");
    expect(document.body.textContent).toContain("Earned 17 of 20 pts");
    expect(document.body.textContent).toContain("Worth 30% of final");
  });

  it("records a mark and the grade follows", async () => {
    const id = await workedExample();
    const t = await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    await typeInto(markField("Midterm"), "70");
    await leave(markField("Midterm"));
    const midterm = t.rows("SELECT id FROM assignments WHERE title = 'Midterm'")[0]!.id as number;
    expect(await getAssignment(midterm)).toMatchObject({ pointsEarned: 70, status: "done" });
    // (17 + 21) of 50 graded
    await waitFor(() => (figures()[0] ?? "").includes("76.0%"));
    expect(t.rows("SELECT summary FROM activity WHERE kind = 'graded'")).toEqual([{ summary: "Recorded a mark for “Midterm”" }]);

    await typeInto(markField("Final"), "-3");
    await leave(markField("Final"));
    expect(toastTexts()).toContain(MARK_ERROR);
    expect(markField("Final").value).toBe("");
  });

  it("keeps a maximum being typed when the row's mark is saved meanwhile", async () => {
    const id = await workedExample();
    const t = await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    const outOf = document.querySelector<HTMLInputElement>('[aria-label="Out of for Midterm"]')!;
    await typeInto(outOf, "120");
    const midterm = t.rows("SELECT id FROM assignments WHERE title = 'Midterm'")[0]!.id as number;
    await act(() => updateAssignment(midterm, { pointsEarned: 70 }));
    await waitFor(() => markField("Midterm").value === "70");
    expect(outOf.value).toBe("120");
  });

  it.each([
    ["Ungraded work", "zero", "ungradedPolicy"],
    ["Within a category", "mean", "categoryMode"],
    ["Round to", "2", "gradeRounding"],
  ] as const)("writes the %s option straight to the course", async (label, value, field) => {
    const id = await workedExample();
    await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".course-options") !== null);
    const labelEl = [...document.querySelectorAll(".course-options label")].find((l) => l.textContent === label)!;
    const select = document.getElementById(labelEl.getAttribute("for")!) as HTMLSelectElement;
    expect(select.tagName).toBe("SELECT");
    await typeInto(select, value);
    await settle();
    expect(String((await getCourse(id))![field])).toBe(value);
  });

  it("offers to set up grading for a course with nothing in it", async () => {
    const id = await insertCourse({ code: "", name: "Art", term: "", instructor: "", credits: null, color: "#1F7A89" }, []);
    await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await settle();
    expect(document.body.textContent).toContain("Set up grading for this course");
    expect(document.body.textContent).toContain(SETUP_TEXT);
    await click(byText(document.body, "Add an assessment", "button"));
    await settle();
    expect(document.querySelector<HTMLSelectElement>(".dialog select")!.value).toBe("quiz");
  });
});

describe("targetNote", () => {
  const result = { remainingWeight: 80 } as GradeResult;
  it.each([
    [{ kind: "secured" } as const, 1, "Already secured, even with zeros on the rest."],
    [{ kind: "needed", percent: 78.75 } as const, 1, "Average 78.8% on the remaining 80%"],
    [{ kind: "needed", percent: 78.75 } as const, 0, "Average 79% on the remaining 80%"],
    [{ kind: "unreachable", percent: null } as const, 1, "No graded work left to reach it."],
    [{ kind: "unreachable", percent: 104.5 } as const, 2, "Would need 104.50% on the remaining work."],
  ])("%j at %d decimals", (need, decimals, text) => {
    expect(targetNote(need, result, decimals)).toBe(text);
  });
});

describe("Grades page", () => {
  it("shows the term GPA over the courses with a grade", async () => {
    const id = await workedExample();
    await insertCourse({ code: "ART 1", name: "Art", term: "", instructor: "", credits: 1, color: "#B23A5A" }, []);
    await renderApp(db, <Grades />);
    await waitFor(() => (document.querySelector(".page-header")?.textContent ?? "").includes("Term GPA"));
    expect(document.querySelector(".page-header")!.textContent).toContain("Term GPA 8.00 of 9, from current grades in 1 course");
    expect([...document.querySelectorAll('[role="tab"]')].map((t) => t.textContent)).toEqual(["BIOL 18685%", "ART 1—"]);
    expect(id).toBeGreaterThan(0);
  });

  it.each([
    [null, 9, 0, "Record marks as you get them back"],
    [3.456, 4, 2, "Term GPA 3.46 of 4, from current grades in 2 courses"],
    [4.33, 4.33, 1, "Term GPA 4.33 of 4.33, from current grades in 1 course"],
  ])("subtitle for %s", (gpa, max, n, text) => {
    expect(gpaSubtitle(gpa, max, n)).toBe(text);
  });

  it("sends the student to Courses when there is nothing to grade", async () => {
    await renderApp(db, <Grades />);
    expect(document.body.textContent).toContain("No courses to grade yet");
  });
});
