import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { byText, click, waitFor } from "../../test/render";
import { AssignmentEditor } from "../../shared/editors/AssignmentEditor";
import AssignmentsPage from "./AssignmentsPage";
import CoursePage from "./CoursePage";
import Courses from "./CoursesPage";
import { invalidate } from "../../data/versions";
import { deleteCourse, insertAssignment, insertCourse, insertNote, recordMark, setAssignmentStatus, setCourseArchived } from "../../data/entities";
import { closeApp, openDatabase, renderApp, settle, toastAction, toastTexts, typeInto } from "../../test/testApp";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const button = (label: string, root: ParentNode = document.body) => byText(root, label, "button");
const course = (code: string, name: string, term = "Fall 2026", extra = {}) =>
  insertCourse({ code, name, term, instructor: "", credits: 3, color: "#3E7C4F", ...extra }, []);

describe("Assignments page", () => {
  it("groups open work by when it is due, and marks done with Undo", async () => {
    const cid = await course("BIOL 186", "Cell Biology");
    await insertAssignment({ title: "Late lab", courseId: cid, dueDate: "2026-10-12" });
    await insertAssignment({ title: "Quiz", courseId: cid, dueDate: "2026-10-14", kind: "quiz" });
    const essay = await insertAssignment({ title: "Essay", courseId: null, dueDate: "2026-10-16" });
    await insertAssignment({ title: "Reading", courseId: null });
    await setAssignmentStatus({ id: essay, title: "Essay", courseId: null }, "in_progress");
    const t = await renderApp(db, <AssignmentsPage />);
    expect(document.querySelector(".page-header")!.textContent).toContain("4 open, 1 overdue");
    expect([...document.querySelectorAll(".group-title")].map((h) => h.textContent)).toEqual([
      "Overdue1",
      "Today1",
      "Later this week1",
      "No due date1",
    ]);
    await click(document.querySelector('[aria-label="Mark “Essay” done"]'));
    await settle();
    expect(toastTexts()).toEqual(["Finished “Essay”"]);
    expect(t.rows(`SELECT status FROM assignments WHERE id = ${essay}`)).toEqual([{ status: "done" }]);
    await click(toastAction("Undo"));
    await settle();
    expect(t.rows(`SELECT status, completed_at FROM assignments WHERE id = ${essay}`)).toEqual([
      { status: "in_progress", completed_at: null },
    ]);
    expect(t.rows("SELECT kind FROM activity WHERE kind = 'completed'")).toHaveLength(1);
  });

  it.each([
    { case: "New assignment", open: () => button("New assignment"), dialog: "New assignment" },
    { case: "a row's title", open: () => byText(document.body, "Essay", ".assignment-title")?.closest("button") ?? null, dialog: "Edit assignment" },
  ])("opens the editor from $case", async ({ open, dialog }) => {
    await insertAssignment({ title: "Essay", courseId: null, dueDate: "2026-10-16" });
    await renderApp(db, <AssignmentsPage />);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    await click(open());
    await waitFor(() => (document.querySelector('[role="dialog"]')?.textContent ?? "").includes(dialog));
  });

  it.each([
    // a browser tab keeps Ctrl+N for a new window: the page never hears it
    { edition: "the desktop window", isDesktop: true, quickAdd: "Quick add (Ctrl+N)" },
    { edition: "a browser tab", isDesktop: false, quickAdd: "Quick add" },
  ])("offers quick add with the key that reaches it in $edition", async ({ isDesktop, quickAdd }) => {
    await renderApp(db, <AssignmentsPage />, { isDesktop });
    expect(button(quickAdd)).not.toBeNull();
    expect(document.body.innerHTML.includes("Ctrl+N")).toBe(isDesktop);
  });

  it("shows the empty states for no work and for a filter without matches", async () => {
    await renderApp(db, <AssignmentsPage />, { isDesktop: true });
    expect(document.body.textContent).toContain("No assignments yet");
    expect(button("Quick add (Ctrl+N)")).not.toBeNull();
    await act(async () => {
      await insertAssignment({ title: "Done already", courseId: null });
      await db.execute("UPDATE assignments SET status = 'done'");
    });
    await settle();
    await click(button("Done"));
    await settle();
    await click(byText(document.body, /^Overdue/, "button"));
    await settle();
    expect(document.body.textContent).toContain("Nothing overdue");
  });

  it("shows only the error banner when the list cannot be read, and reads again on Try again", async () => {
    await insertAssignment({ title: "Essay", courseId: null });
    db.raw.exec("ALTER TABLE assignments RENAME TO assignments_away");
    await renderApp(db, <AssignmentsPage />);
    expect(document.querySelector('[role="alert"]')).not.toBeNull();
    expect(document.body.textContent).not.toContain("All caught up");
    db.raw.exec("ALTER TABLE assignments_away RENAME TO assignments");
    await click(button("Try again"));
    await settle();
    expect(document.querySelector('[role="alert"]')).toBeNull();
    expect(byText(document.body, "Essay", "*")).not.toBeNull();
  });

  it("drops the course filter when that course is deleted", async () => {
    const cid = await course("BIOL 186", "Cell Biology");
    await insertAssignment({ title: "Lab", courseId: cid });
    await insertAssignment({ title: "Essay", courseId: null });
    await renderApp(db, <AssignmentsPage />);
    await typeInto(document.querySelector('[aria-label="Course"]'), String(cid));
    await settle();
    expect(document.body.textContent).not.toContain("Essay");
    await act(() => deleteCourse({ id: cid, code: "BIOL 186", name: "Cell Biology" }));
    await settle();
    expect(document.body.textContent).toContain("Essay");
    expect((document.querySelector('[aria-label="Course"]') as HTMLSelectElement).value).toBe("");
  });

  it("moves an assignment to another day by dragging it in the month view", async () => {
    const id = await insertAssignment({ title: "Essay", courseId: null, dueDate: "2026-10-16", reminderMinutes: 60 });
    await db.execute("UPDATE assignments SET reminded_at = '2026-10-15T08:00:00Z'");
    const t = await renderApp(db, <AssignmentsPage />);
    await click(button("Calendar"));
    await settle();
    const pill = byText(document.body, "Essay", "button.cal-pill")!;
    const data = new DataTransfer();
    await act(async () => {
      pill.dispatchEvent(dragEvent("dragstart", data));
    });
    const target = [...document.querySelectorAll(".month-cell")][22]!; // 2026-10-20 in the grid from Sep 28
    await act(async () => {
      target.dispatchEvent(dragEvent("dragover", data));
      target.dispatchEvent(dragEvent("drop", data));
    });
    await settle();
    expect(t.rows(`SELECT due_date, reminded_at FROM assignments WHERE id = ${id}`)).toEqual([{ due_date: "2026-10-20", reminded_at: null }]);
    expect(toastTexts()[0]).toMatch(/^Moved “Essay” to /);
    expect(document.querySelectorAll(".month-cell")[22]!.textContent).toContain("Essay");
  });
});

describe("Courses page", () => {
  it("groups by term with archived last, and deletes with Undo", async () => {
    await course("MATH 200", "Linear Algebra");
    await course("", "Philosophy", "Winter 2027");
    const old = await course("CHEM 1", "Chemistry");
    await setCourseArchived({ id: old, code: "CHEM 1", name: "Chemistry" }, true);
    const t = await renderApp(db, <Courses />);
    expect(document.querySelector(".page-header")!.textContent).toContain("2 active");
    expect([...document.querySelectorAll(".group-title")].map((h) => h.textContent)).toEqual(["Fall 2026", "Winter 2027"]);
    await click(byText(document.body, "Show archived", "button"));
    expect([...document.querySelectorAll(".group-title")].map((h) => h.textContent)).toEqual(["Fall 2026", "Winter 2027", "Archived"]);
    await typeInto(document.querySelector('[aria-label="Search courses"]'), "zzz");
    expect(document.body.textContent).toContain("No courses match.");
    await typeInto(document.querySelector('[aria-label="Search courses"]'), "");

    const row = byText(document.body, "MATH 200", "strong")!.closest(".course-row")!;
    await click(row.querySelector('[aria-label="Course options"]'));
    await click(byText(document.body, "Delete…", "button"));
    await settle();
    expect(document.body.textContent).toContain("Delete MATH 200?");
    // choosing from the row's menu does not also open the course
    expect(t.app().route.name).toBe("home");
    await click(button("Move to Recently deleted"));
    await settle();
    expect(toastTexts()).toEqual(["Moved MATH 200 to Recently deleted"]);
    expect(t.rows("SELECT COUNT(*) AS n FROM courses WHERE deleted_at IS NOT NULL")).toEqual([{ n: 1 }]);
    await click(toastAction("Undo"));
    await settle();
    expect(t.rows("SELECT COUNT(*) AS n FROM courses WHERE deleted_at IS NOT NULL")).toEqual([{ n: 0 }]);
    expect(t.rows("SELECT summary FROM activity ORDER BY id DESC LIMIT 1")).toEqual([{ summary: "Restored MATH 200" }]);
  });

  it("shows an archived course's grade and work once archived courses are shown, as read then", async () => {
    const now = await course("MATH 200", "Linear Algebra");
    const old = await course("CHEM 1", "Chemistry");
    await insertAssignment({ title: "Exam", courseId: now, pointsPossible: 100, pointsEarned: 90 });
    await insertAssignment({ title: "Old exam", courseId: old, pointsPossible: 100, pointsEarned: 70 });
    await insertAssignment({ title: "Old lab", courseId: old });
    await setCourseArchived({ id: old, code: "CHEM 1", name: "Chemistry" }, true);
    await renderApp(db, <Courses />);
    await settle();
    const rowOf = (code: string) => byText(document.body, code, "strong")?.closest(".course-row")?.textContent ?? null;
    expect(rowOf("MATH 200")).toContain("All work done");
    expect(rowOf("CHEM 1")).toBeNull();
    await click(byText(document.body, "Show archived", "button"));
    await settle();
    expect(rowOf("CHEM 1")).toContain("1 open");
    expect(rowOf("CHEM 1")).toContain("70");
    await click(byText(document.body, "Show archived", "button"));
    await settle();
    expect(rowOf("CHEM 1")).toBeNull();
    expect(rowOf("MATH 200")).toContain("90");
  });

  it("lets go of a chosen term once no course has it", async () => {
    await course("MATH 200", "Linear Algebra");
    const winter = await course("", "Philosophy", "Winter 2027");
    await renderApp(db, <Courses />);
    await typeInto(document.querySelector('[aria-label="Term"]'), "Winter 2027");
    expect([...document.querySelectorAll(".group-title")].map((h) => h.textContent)).toEqual(["Winter 2027"]);
    await act(() => deleteCourse({ id: winter, code: "", name: "Philosophy" }));
    await settle();
    expect(document.querySelector('[aria-label="Term"]')).toBeNull();
    expect([...document.querySelectorAll(".group-title")].map((h) => h.textContent)).toEqual(["Fall 2026"]);
  });

  it("shows the first-course empty state", async () => {
    await renderApp(db, <Courses />);
    expect(document.body.textContent).toContain("No courses yet");
    expect(button("Add your first course")).not.toBeNull();
  });
});

describe("Course page", () => {
  it("shows the overview, the assignments tab and a missing course", async () => {
    const id = await course("BIOL 186", "Cell Biology", "Fall 2026", { instructor: "Dr. Vance" });
    await insertAssignment({ title: "Lab 1", courseId: id, dueDate: "2026-10-15" });
    const done = await insertAssignment({ title: "Lab 0", courseId: id });
    await setAssignmentStatus({ id: done, title: "Lab 0", courseId: id }, "done");
    await renderApp(db, <CoursePage id={id} />);
    await waitFor(() => document.querySelector(".figures") !== null);
    const header = document.querySelector(".page-header")!.textContent!;
    expect(header).toContain("Fall 2026 · Dr. Vance · 3 units");
    // Each part is isolated, so a right-to-left instructor cannot reorder the line around it.
    expect([...document.querySelectorAll(".page-header bdi")].map((b) => b.textContent)).toEqual(
      expect.arrayContaining(["Fall 2026", "Dr. Vance", "3 units"]),
    );
    expect(document.querySelector(".figures")!.textContent).toContain("1 / 2");
    expect(document.body.textContent).toContain("Lab 1");
    await click(byText(document.body, "Assignments", '[role="tab"]'));
    await settle();
    expect(button("Show 1 completed")).not.toBeNull();
    const missing = await cleanupAndRender(<CoursePage id={9999} />);
    expect(document.body.textContent).toContain("This course isn’t available");
    await click(button("Open Recently deleted"));
    expect(missing.app().route).toEqual({ name: "settings", section: "trash" });
  });

  it("embeds the library of this course in its Materials tab", async () => {
    const id = await course("BIOL 186", "Cell Biology");
    const other = await course("MATH 200", "Linear Algebra");
    await insertNote(other, "Vectors");
    const t = await renderApp(db, <CoursePage id={id} tab="materials" />);
    expect(document.body.textContent).toContain("Your library is empty");
    expect(document.querySelector('select[aria-label="Course"]')).toBeNull();
    await click(button("New note"));
    await settle();
    expect(t.rows("SELECT course_id, title FROM notes ORDER BY id")).toEqual([
      { course_id: other, title: "Vectors" },
      { course_id: id, title: "Untitled note" },
    ]);
    expect([...document.querySelectorAll(".library-row-line")].map((l) => l.textContent)).toEqual(["Note · just now"]);
  });
});

describe("texts that point to Settings", () => {
  it("open the notifications section from the assignment editor, saving and closing it", async () => {
    let closed = 0;
    const t = await renderApp(db, <AssignmentEditor open onClose={() => void closed++} />);
    await click(button("Turn on notifications in Settings"));
    expect(closed).toBe(1);
    expect(t.app().route).toEqual({ name: "settings", section: "notifications" });
  });
});

describe("Course page tabs", () => {
  it("writes category weights and averages without trailing zeros", async () => {
    const id = await insertCourse({ code: "BIOL 186", name: "Cell Biology", term: "", instructor: "", credits: 3, color: "#3E7C4F" }, [
      { name: "Labs", weight: 20, dropLowest: 0 },
      { name: "Final", weight: 80, dropLowest: 0 },
    ]);
    const [labs] = db.raw.exec({ sql: "SELECT id FROM grade_categories WHERE name = 'Labs'", rowMode: "object", returnValue: "resultRows" }) as { id: number }[];
    const lab = await insertAssignment({ title: "Lab 1", courseId: id, categoryId: labs!.id, pointsPossible: 20 });
    await recordMark({ id: lab, title: "Lab 1", courseId: id }, 17, 20);
    await renderApp(db, <CoursePage id={id} />);
    await waitFor(() => document.body.textContent!.includes("Grading"));
    const rows = [...document.querySelectorAll(".group .row")].filter((r) => /Labs|Final/.test(r.textContent!));
    expect(rows.map((r) => [...r.querySelectorAll("span")].map((x) => x.textContent))).toEqual([
      ["Labs", "20%", "85%"],
      ["Final", "80%", "—"],
    ]);
  });

  it("shows the planner's topic lists in Study: one per open exam or quiz, then General review, rated and added in place", async () => {
    const id = await course("BIOL 186", "Cell Biology");
    const exam = await insertAssignment({ title: "Midterm", courseId: id, dueDate: "2026-10-20", kind: "exam" });
    await insertAssignment({ title: "Lab report", courseId: id, dueDate: "2026-10-21" });
    await db.execute("INSERT INTO study_topics (course_id, assignment_id, name, difficulty, confidence) VALUES (?1, ?2, 'Mitosis', 4, 2), (?1, NULL, 'Membranes', 3, 3)", [id, exam]);
    invalidate("study_topics");
    const t = await renderApp(db, <CoursePage id={id} tab="study" />);
    await waitFor(() => document.body.textContent!.includes("Mitosis"));
    const panels = [...document.querySelectorAll<HTMLElement>(".panel")].filter((p) => p.querySelector(".topic-list"));
    expect(panels.map((p) => p.querySelector("strong")!.textContent)).toEqual(["Midterm", "General review"]);
    const [examPanel, general] = panels;
    expect([...examPanel!.querySelectorAll(".topic-name")].map((n) => n.textContent)).toEqual(["Mitosis"]);
    expect([...general!.querySelectorAll(".topic-name")].map((n) => n.textContent)).toEqual(["Membranes"]);
    expect(examPanel!.querySelector('[role="radiogroup"][aria-label="Difficulty"] [aria-checked="true"]')!.getAttribute("aria-label")).toBe("Difficulty 4");
    expect(examPanel!.querySelector('button[aria-label="Remove topic"]')).not.toBeNull();

    await click(examPanel!.querySelector('[aria-label="Confidence 5"]')!);
    await typeInto(examPanel!.querySelector('input[aria-label="New topic"]'), "Meiosis");
    await act(async () => examPanel!.querySelector("form.topic-row")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));
    await settle();
    expect(t.rows("SELECT name, assignment_id AS exam, confidence FROM study_topics ORDER BY id")).toEqual([
      { name: "Mitosis", exam, confidence: 5 },
      { name: "Membranes", exam: null, confidence: 3 },
      { name: "Meiosis", exam, confidence: 3 },
    ]);
  });

  it("counts only cards past their first review as due in Practice", async () => {
    const id = await course("BIOL 186", "Cell Biology");
    await db.execute("INSERT INTO flashcard_decks (course_id, title) VALUES (?1, 'Cells')", [id]);
    await db.execute(
      `INSERT INTO flashcards (deck_id, front, back, phase, due_at) VALUES
       (1, 'a', 'b', 'new', '2026-01-01T00:00:00Z'), (1, 'c', 'd', 'review', '2026-01-01T00:00:00Z'), (1, 'e', 'f', 'review', '2099-01-01T00:00:00Z')`,
    );
    invalidate("flashcards");
    await renderApp(db, <CoursePage id={id} tab="study" />);
    await waitFor(() => document.body.textContent!.includes("Cells"));
    expect(document.body.textContent).toContain("3 cards, 1 due");
  });
});

/** A drag event carrying the given data (the test DOM does not take it from the event's options). */
function dragEvent(type: string, data: DataTransfer): Event {
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, "dataTransfer", { value: data });
  return event;
}

async function cleanupAndRender(node: React.ReactNode) {
  const { cleanup } = await import("../../test/render");
  await cleanup();
  return renderApp(db, node);
}
