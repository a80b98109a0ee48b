import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { getAssignment, getCourse, insertCourse, updateAssignment } from "../../data/entities";
import { workedGradeExample } from "../../test/fixtures";
import { advance, closeApp, openDatabase, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { byText, click, waitFor } from "../../test/render";
import { GradeCalculator, MARK_ERROR, MARK_TOO_HIGH, SETUP_TEXT, targetNote } from "./GradeCalculator";
import type { GradeResult } from "../../engines/grading/gradeMath";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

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
    const id = await workedGradeExample(db);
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

  it("names the categories with no assessments, says their weight counts as lost, and offers to add one", async () => {
    const id = await workedGradeExample(db);
    await db.execute("DELETE FROM assignments WHERE title IN ('Midterm', 'Final')");
    await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    // The arithmetic stays: 17 secured, nothing still to come.
    expect(figures()[2]).toContain("17.0%");
    const note = document.querySelector<HTMLElement>(".grade-without-work")!;
    expect(note.textContent).toContain("Midterm and Final have no assessments yet, so their 80% of the grade counts as lost until one is added.");
    await click(byText(note, "Add assessment to Final", "button"));
    await settle();
    const dialog = document.querySelector<HTMLElement>('[role="dialog"]')!;
    expect(dialog.textContent).toContain("New assignment");
    const category = [...dialog.querySelectorAll("select")].find((el) => [...el.options].some((o) => o.text === "Final (50%)"))!;
    expect(category.selectedOptions[0]!.text).toBe("Final (50%)");
  });

  it("records a mark and the grade follows", async () => {
    const id = await workedGradeExample(db);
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

  it("takes extra credit up to twice the maximum and refuses a mark beyond it", async () => {
    const id = await workedGradeExample(db);
    const t = await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    const stored = (title: string) => t.rows(`SELECT points_earned FROM assignments WHERE title = '${title}'`)[0]!.points_earned;
    await typeInto(markField("Midterm"), "200");
    await leave(markField("Midterm"));
    expect(stored("Midterm")).toBe(200);
    await typeInto(markField("Final"), "1e9");
    await leave(markField("Final"));
    expect(toastTexts()).toContain(MARK_TOO_HIGH);
    expect(markField("Final").value).toBe("");
    expect(stored("Final")).toBeNull();
    expect(document.body.textContent).not.toContain("M%");
  });

  it("keeps a maximum being typed when the row's mark is saved meanwhile", async () => {
    const id = await workedGradeExample(db);
    const t = await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    const outOf = document.querySelector<HTMLInputElement>('[aria-label="Out of for Midterm"]')!;
    await typeInto(outOf, "120");
    const midterm = t.rows("SELECT id FROM assignments WHERE title = 'Midterm'")[0]!.id as number;
    await act(() => updateAssignment(midterm, { pointsEarned: 70 }));
    await waitFor(() => markField("Midterm").value === "70");
    expect(outOf.value).toBe("120");
    await advance(800);
    await settle();
    expect(await getAssignment(midterm)).toMatchObject({ pointsEarned: 70, pointsPossible: 120 });
  });

  it("saves a mark typed and not left by itself, and at once when the page goes", async () => {
    const id = await workedGradeExample(db);
    const t = await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    const stored = (title: string) => t.rows(`SELECT points_earned AS earned, status FROM assignments WHERE title = '${title}'`)[0];
    await typeInto(markField("Midterm"), "7");
    await typeInto(markField("Midterm"), "70");
    await advance(799);
    expect(stored("Midterm")).toEqual({ earned: null, status: "todo" });
    await advance(1);
    await settle();
    expect(stored("Midterm")).toEqual({ earned: 70, status: "done" });
    expect(t.rows("SELECT summary FROM activity WHERE kind = 'graded'")).toEqual([{ summary: "Recorded a mark for “Midterm”" }]);

    await typeInto(markField("Final"), "88");
    await act(async () => window.dispatchEvent(new Event("pagehide")));
    await settle();
    expect(stored("Final")).toEqual({ earned: 88, status: "done" });
  });

  it("saves the target once typing pauses and when the calculator closes, and never a refused one", async () => {
    const id = await workedGradeExample(db);
    const t = await renderApp(db, <GradeCalculator course={(await getCourse(id))!} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    const target = () => document.querySelector<HTMLInputElement>(`#target-${id}`)!;
    const stored = () => t.rows(`SELECT target_grade AS target FROM courses WHERE id = ${id}`)[0]!.target;
    await typeInto(target(), "8");
    await typeInto(target(), "85");
    expect(stored()).toBe(80);
    await advance(800);
    await settle();
    expect(stored()).toBe(85);

    await typeInto(target(), "150");
    expect(document.querySelector('.figure [role="alert"]')!.textContent).toBe("Enter a target between 0 and 110%.");
    await advance(2000);
    await act(async () => window.dispatchEvent(new Event("blur")));
    await settle();
    expect(stored()).toBe(85);

    await typeInto(target(), "90");
    await t.view.unmount();
    await settle();
    expect(stored()).toBe(90);
  });

  it.each([
    ["Ungraded work", "zero", "ungradedPolicy"],
    ["Within a category", "mean", "categoryMode"],
    ["Round to", "2", "gradeRounding"],
  ] as const)("writes the %s option straight to the course", async (label, value, field) => {
    const id = await workedGradeExample(db);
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
