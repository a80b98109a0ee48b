import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { insertAssignment, insertCourse, insertPlannedSessions } from "../../data/entities";
import { byText, click } from "../../test/render";
import { closeApp, openDatabase, renderApp, settle, toastAction, toastTexts, typeInto } from "../../test/testApp";
import PlannerPage from "./PlannerPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const button = (label: string | RegExp, root: ParentNode = document.body) => byText(root, label, "button");
const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;
const course = () => insertCourse({ code: "BIO", name: "Biology", term: "", instructor: "", credits: null, color: "#3E7C4F" }, []);

describe("Planner page", () => {
  it("proposes blocks before the deadline and stores the ticked ones as planner sessions", async () => {
    const c = await course();
    await insertAssignment({ title: "Essay", courseId: c, dueDate: "2026-10-16", estimatedMinutes: 100, kind: "project" });
    const t = await renderApp(db, <PlannerPage />);
    await settle();
    expect(document.body.textContent).toContain("0 min studied, 0 min planned of ~1 h 40 min");
    await click(button("Suggest a plan"));
    await settle();
    expect(dialog().textContent).toContain("2 sessions, 1 h 40 min in total. Untick anything you don’t want.");
    // no earlier suggestions: no Replace box
    expect(dialog().textContent).not.toContain("Replace");
    await click(button("Add 2 sessions", dialog()));
    await settle();
    expect(toastTexts()).toContain("Added 2 study sessions");
    expect(t.rows("SELECT title, planned_date, planned_start, planned_minutes, source, status FROM study_sessions ORDER BY id")).toEqual([
      { title: "Essay", planned_date: "2026-10-14", planned_start: "18:00", planned_minutes: 50, source: "planner", status: "planned" },
      { title: "Essay", planned_date: "2026-10-14", planned_start: "19:00", planned_minutes: 50, source: "planner", status: "planned" },
    ]);
    expect(t.rows("SELECT kind, summary FROM activity WHERE entity = 'study_sessions'")).toEqual([{ kind: "planned", summary: "Planned 2 study sessions" }]);
    expect(document.querySelectorAll(".plan-day.today .session-card")).toHaveLength(2);
  });

  it("draws every card of a busy day, the ones below the first screen a frame later", async () => {
    const c = await course();
    await insertPlannedSessions(
      Array.from({ length: 13 }, (_, i) => ({
        title: `Block ${i + 1}`,
        courseId: c,
        assignmentId: null,
        plannedDate: "2026-10-14",
        plannedStart: `${String(8 + i).padStart(2, "0")}:00`,
        plannedMinutes: 30,
        source: "planner",
      })),
    );
    await renderApp(db, <PlannerPage />);
    await settle();
    const titles = [...document.querySelectorAll(".plan-day.today .session-title")].map((e) => e.textContent);
    expect(titles).toEqual(Array.from({ length: 13 }, (_, i) => `Block ${i + 1}`));
  });

  it("gives a planned card its four actions by name, in order, in a card of no more elements than it shows", async () => {
    const c = await course();
    await insertPlannedSessions([
      { title: "Essay", courseId: c, assignmentId: null, plannedDate: "2026-10-14", plannedStart: "18:00", plannedMinutes: 30, source: "planner" },
    ]);
    await renderApp(db, <PlannerPage />);
    await settle();
    const actions = [...document.querySelectorAll<HTMLButtonElement>(".plan-day.today .session-card button")];
    expect(actions.map((b) => [b.getAttribute("aria-label"), b.title])).toEqual([
      ["Start timer", "Start timer"],
      ["Mark done", "Mark done"],
      ["Skip", "Skip"],
      ["Remove", "Remove"],
    ]);
    // The card is the day's own child, holding its texts and buttons; each button draws its icon's strokes itself.
    const card = document.querySelector(".plan-day.today .session-card")!;
    expect(card.parentElement!.closest(".plan-day")!.querySelector(".stack")).toBe(card.parentElement);
    const icon = (strokes: number) => ["button", "svg", ...Array<string>(strokes).fill("path")];
    expect([...card.querySelectorAll("*")].map((e) => e.tagName.toLowerCase())).toEqual(["div", "div", "bdi", "div", ...icon(1), ...icon(1), ...icon(2), ...icon(5)]);
  });

  it("plans open work due after the six weeks the deadlines list shows", async () => {
    const c = await course();
    await insertAssignment({ title: "Thesis", courseId: c, dueDate: "2026-12-10", estimatedMinutes: 100, kind: "project" });
    await renderApp(db, <PlannerPage />);
    await settle();
    expect(document.body.textContent).toContain("Nothing due in the next six weeks");
    await click(button("Suggest a plan"));
    await settle();
    expect(dialog().textContent).toContain("2 sessions, 1 h 40 min in total.");
    expect(dialog().textContent).toContain("Thesis");
  });

  it("with Replace ticked, plans again without the earlier suggestions and swaps them in one write", async () => {
    const c = await course();
    const a = await insertAssignment({ title: "Essay", courseId: c, dueDate: "2026-10-16", estimatedMinutes: 100, kind: "project" });
    await insertPlannedSessions([
      { title: "Essay", courseId: c, assignmentId: a, plannedDate: "2026-10-15", plannedStart: "18:00", plannedMinutes: 100, source: "planner" },
    ]);
    const t = await renderApp(db, <PlannerPage />);
    await settle();
    await click(button("Suggest a plan"));
    await settle();
    // the earlier suggestion already covers the essay
    expect(dialog().textContent).toContain("Nothing to plan right now");
    const replace = byText(dialog(), /Replace 1 earlier suggested session/, "label")!.querySelector("input")!;
    expect(replace.checked).toBe(false);
    await click(replace);
    await settle();
    expect(dialog().textContent).toContain("2 sessions, 1 h 40 min in total.");
    await click(button("Add 2 sessions", dialog()));
    await settle();
    expect(t.rows("SELECT planned_date, planned_start, planned_minutes FROM study_sessions ORDER BY id")).toEqual([
      { planned_date: "2026-10-14", planned_start: "18:00", planned_minutes: 50 },
      { planned_date: "2026-10-14", planned_start: "19:00", planned_minutes: 50 },
    ]);
  });

  it.each([
    ["the card", ".session-card"],
    ["its title", ".session-card .session-title"],
  ])("moves a card dropped on another day, dragged by %s, with a relative toast", async (_, from) => {
    await insertPlannedSessions([{ title: "Read", plannedDate: "2026-10-14", plannedMinutes: 30 }]);
    const t = await renderApp(db, <PlannerPage />);
    await settle();
    const data = new DataTransfer();
    const drag = (type: string) => {
      const e = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(e, "dataTransfer", { value: data });
      return e;
    };
    await act(async () => {
      document.querySelector(from)!.dispatchEvent(drag("dragstart"));
      document.querySelector('.plan-day[data-date="2026-10-15"]')!.dispatchEvent(drag("drop"));
    });
    await settle();
    expect(t.rows("SELECT planned_date FROM study_sessions")).toEqual([{ planned_date: "2026-10-15" }]);
    expect(toastTexts()).toContain("Moved “Read” to Tomorrow");
  });

  it("removes a card with an Undo that brings it back", async () => {
    await insertPlannedSessions([{ title: "Read", plannedDate: "2026-10-14", plannedMinutes: 30 }]);
    const t = await renderApp(db, <PlannerPage />);
    await settle();
    await click(document.querySelector<HTMLElement>('.session-card button[aria-label="Remove"]'));
    await settle();
    expect(t.rows("SELECT deleted_at IS NOT NULL AS gone FROM study_sessions")).toEqual([{ gone: 1 }]);
    expect(toastTexts()).toContain("Moved “Read” to Recently deleted");
    await click(toastAction("Undo"));
    await settle();
    expect(t.rows("SELECT deleted_at FROM study_sessions")).toEqual([{ deleted_at: null }]);
    expect(document.querySelector(".session-card")?.textContent).toContain("Read");
  });

  it("starts a running focus session linked to the card it was started from", async () => {
    await insertPlannedSessions([{ title: "Read", plannedDate: "2026-10-14", plannedMinutes: 30 }]);
    const t = await renderApp(db, <PlannerPage />);
    await settle();
    await click(document.querySelector<HTMLElement>('.session-card button[aria-label="Start timer"]'));
    await settle();
    const [session] = t.rows("SELECT id FROM study_sessions");
    expect(t.rows("SELECT title, status, planned_session_id FROM focus_sessions")).toEqual([
      { title: "Read", status: "running", planned_session_id: session!.id },
    ]);
    expect(t.app().route).toEqual({ name: "focus" });
  });

  it("adds and rates exam topics, which then drive the estimate", async () => {
    const c = await course();
    await insertAssignment({ title: "Midterm", courseId: c, dueDate: "2026-10-30", kind: "exam" });
    const t = await renderApp(db, <PlannerPage />);
    await settle();
    expect(document.body.textContent).toContain("planned of ~4 h");
    const field = document.querySelector<HTMLInputElement>('input[aria-label="New topic"]')!;
    await typeInto(field, "  Action potentials ");
    await act(async () => {
      field.form!.requestSubmit();
    });
    await settle();
    expect(t.rows("SELECT name, difficulty, confidence, estimated_minutes FROM study_topics")).toEqual([
      { name: "Action potentials", difficulty: 3, confidence: 3, estimated_minutes: 60 },
    ]);
    await click(document.querySelector('[aria-label="Difficulty 5"]'));
    await click(document.querySelector('[aria-label="Confidence 1"]'));
    await settle();
    expect(document.body.textContent).toContain("planned of ~1 h 50 min");
  });
});
