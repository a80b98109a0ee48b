import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { insertCourse } from "../../data/entities";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { workedGradeExample } from "../../test/fixtures";
import { waitFor } from "../../test/render";
import { closeApp, openDatabase, renderApp } from "../../test/testApp";
import Grades, { gpaSubtitle } from "./GradesPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

describe("Grades page", () => {
  it("shows the term GPA over the courses with a grade", async () => {
    const id = await workedGradeExample(db);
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
