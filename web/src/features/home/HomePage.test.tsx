import { act, useState } from "react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { getDatabase, setDatabase, type DbAdapter } from "../../data/db";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { insertAssignment, insertCourse, insertPlannedSessions, listStudySessions, logStudySession, markSessionDone } from "../../data/entities";
import { byText, click } from "../../test/render";
import { closeApp, FIXED_TODAY, openDatabase, renderApp, settle, toastAction, toastTexts } from "../../test/testApp";
import { HomePage } from "./HomePage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const section = (label: string) => document.querySelector<HTMLElement>(`section[aria-label="${label}"]`);
const bio = () => insertCourse({ code: "BIO", name: "Biology", term: "", instructor: "", credits: null, color: "#3E7C4F" }, []);

it("greets and leads a new student to their first course", async () => {
  await renderApp(db, <HomePage />);
  expect(document.querySelector("h1")?.textContent).toBe("Good morning");
  expect(section("Today")!.textContent).toContain("Add your courses and I’ll help you keep track of what matters each day.");
  expect(section("Today")!.textContent).toContain("Nothing scheduled today.");
  expect(document.body.textContent).toContain("Let’s set up your term");
  expect(document.querySelector(".quote-card blockquote")?.textContent).toBeTruthy();
  expect(document.querySelector(".quote-card")?.textContent).toContain("New quote at");
});

it("shows the day's plan, what is coming up, the week and the courses", async () => {
  const c = await bio();
  await insertAssignment({ title: "Lab report", courseId: c, dueDate: FIXED_TODAY, dueTime: "17:00", kind: "lab" });
  await insertAssignment({ title: "Old essay", courseId: c, dueDate: "2026-10-01", kind: "project" });
  await insertPlannedSessions([{ title: "Review membranes", courseId: c, plannedDate: FIXED_TODAY, plannedStart: "10:00", plannedMinutes: 45 }]);
  await logStudySession({ title: "Reading", courseId: c, plannedDate: "2026-10-13", actualMinutes: 50 });
  await renderApp(db, <HomePage />);
  const top = section("Today")!;
  expect(top.textContent).toContain("“Lab report” is due today.");
  expect([...top.querySelectorAll(".home-figure")].map((f) => f.textContent)).toEqual(["1due today", "1study blocks", "0 minstudied today"]);
  expect([...top.querySelectorAll(".timeline-bar")].map((b) => b.getAttribute("title"))).toHaveLength(1);
  expect(top.querySelector(".timeline-pin")?.getAttribute("title")).toBe("Due: Lab report");
  expect(section("Today’s plan")!.textContent).toContain("Review membranes");
  expect([...section("Coming up")!.querySelectorAll(".assignment-title")].map((t) => t.textContent)).toEqual(["Old essay", "Lab report"]);
  const week = section("This week")!;
  expect(week.textContent).toContain("50 min");
  expect(week.textContent).toContain("Studied on 1 of the last 7 days.");
  expect(section("Courses")!.textContent).toContain("No marks yet");
  expect(section("Courses")!.textContent).toContain("0/2 done");
  expect(section("Recent activity")!.textContent).toContain("Studied Reading for 50 min");
});

it("counts the same blocks in the companion's sentence as in the figure beside it", async () => {
  const c = await bio();
  await insertPlannedSessions([
    { title: "Review membranes", courseId: c, plannedDate: FIXED_TODAY, plannedStart: "10:00", plannedMinutes: 45 },
    { title: "Flash cards", courseId: c, plannedDate: FIXED_TODAY, plannedStart: "11:00", plannedMinutes: 30 },
  ]);
  const [first] = await listStudySessions(FIXED_TODAY, FIXED_TODAY);
  await markSessionDone(first!, 20);
  await renderApp(db, <HomePage />);
  const top = section("Today")!;
  expect(top.querySelectorAll(".home-figure")[1]!.textContent).toBe("1study blocks");
  expect(top.textContent).toContain("You have one study block planned today.");
});

it("suggests blocks when nothing planned is left and adds them all to today", async () => {
  const c = await bio();
  await insertAssignment({ title: "Essay", courseId: c, dueDate: "2026-10-16", estimatedMinutes: 100, kind: "project" });
  const t = await renderApp(db, <HomePage />);
  const plan = section("Today’s plan")!;
  expect(plan.textContent).toContain("Suggested for today");
  await click(byText(plan, "Add all to today", "button"));
  await settle();
  expect(t.rows("SELECT title, planned_date, source, status FROM study_sessions")).toEqual([
    { title: "Essay", planned_date: FIXED_TODAY, source: "planner", status: "planned" },
    { title: "Essay", planned_date: FIXED_TODAY, source: "planner", status: "planned" },
  ]);
  expect(t.rows("SELECT summary FROM activity WHERE kind = 'planned'")).toEqual([{ summary: "Planned 2 study blocks for today" }]);
  expect(section("Today’s plan")!.textContent).not.toContain("Suggested for today");
  expect(toastTexts()).toEqual([]);
});

it("takes a block off today's plan with an Undo that puts it back", async () => {
  await bio();
  await insertPlannedSessions([{ title: "Review membranes", plannedDate: FIXED_TODAY, plannedStart: "10:00", plannedMinutes: 45 }]);
  const t = await renderApp(db, <HomePage />);
  await click(section("Today’s plan")!.querySelector<HTMLElement>('button[aria-label="Remove from plan"]'));
  await settle();
  expect(t.rows("SELECT deleted_at IS NOT NULL AS gone FROM study_sessions")).toEqual([{ gone: 1 }]);
  expect(toastTexts()).toContain("Moved “Review membranes” to Recently deleted");
  await click(toastAction("Undo"));
  await settle();
  expect(t.rows("SELECT deleted_at FROM study_sessions")).toEqual([{ deleted_at: null }]);
  expect(section("Today’s plan")!.textContent).toContain("Review membranes");
  expect(t.rows("SELECT kind, summary FROM activity ORDER BY id DESC LIMIT 1")).toEqual([{ kind: "restored", summary: "Restored “Review membranes”" }]);
});

it("keeps the focus in “Coming up” when a ticked assignment leaves it", async () => {
  const c = await bio();
  await insertAssignment({ title: "Lab report", courseId: c, dueDate: "2026-10-15" });
  await insertAssignment({ title: "Essay", courseId: c, dueDate: "2026-10-16" });
  await renderApp(db, <HomePage />);
  const toggle = (title: string) => section("Coming up")!.querySelector<HTMLElement>(`[aria-label="Mark “${title}” done"]`);
  toggle("Lab report")!.focus();
  await click(toggle("Lab report"));
  await settle();
  expect(toggle("Lab report")).toBeNull();
  expect(document.activeElement).toBe(toggle("Essay"));
});

it("asks for the streak and the flashcards due together with the day's data, not after it", async () => {
  await bio();
  let show: () => void = () => {};
  function Opener() {
    const [open, setOpen] = useState(false);
    show = () => setOpen(true);
    return open ? <HomePage /> : null;
  }
  await renderApp(db, <Opener />);
  // Hold the day's read of the assignments and note every read Home asks for meanwhile.
  const inner = getDatabase();
  const asked: string[] = [];
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  const gated: DbAdapter = {
    ...inner,
    select: async (sql, params) => {
      asked.push(sql);
      if (/FROM assignments a\b/.test(sql)) await held;
      return inner.select(sql, params);
    },
  };
  setDatabase(gated);
  await act(async () => show());
  for (let i = 0; i < 5; i++) await act(() => Promise.resolve());
  expect(document.querySelector('section[aria-label="Today"]')).toBeNull();
  expect(asked.some((sql) => /WITH RECURSIVE days\(day\)[\s\S]*FROM flashcard_reviews WHERE review_day = days\.day/.test(sql))).toBe(true);
  expect(asked.some((sql) => /FROM flashcards f/.test(sql))).toBe(true);
  release();
  await settle();
  expect(section("Daily streak")).not.toBeNull();
});

/** Resolves once `find` finds the element: the editors come from a chunk of their own, loaded on first use. */
async function eventually<T>(find: () => T | null | undefined): Promise<T> {
  for (let round = 0; round < 200; round++) {
    const found = find();
    if (found) return found;
    await settle();
  }
  throw new Error("never appeared");
}

it("opens the course editor from the first course's invitation, though its script is not part of Home's", async () => {
  await renderApp(db, <HomePage />);
  expect(document.querySelector(".dialog")).toBeNull();
  await click(byText(document.body, "Add a course", "button"));
  const title = await eventually(() => document.querySelector(".dialog h2"));
  expect(title.textContent).toBe("New course");
});

it("opens an assignment of Coming up in its editor", async () => {
  const c = await bio();
  await insertAssignment({ title: "Old essay", courseId: c, dueDate: "2026-10-01", kind: "project" });
  await renderApp(db, <HomePage />);
  expect(document.querySelector(".dialog")).toBeNull();
  await click(section("Coming up")!.querySelector(".assignment-main"));
  const name = await eventually(() => document.querySelector<HTMLInputElement>('.dialog input[placeholder="e.g. Lab report 3"]'));
  expect(name.value).toBe("Old essay");
});
