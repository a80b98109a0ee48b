import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { insertCourse, insertEvent, insertPlannedSessions } from "../../data/entities";
import { byText, click } from "../../test/render";
import { closeApp, openDatabase, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import CalendarPage from "./CalendarPage";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const button = (label: string, root: ParentNode = document.body) => byText(root, label, "button");
const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;

describe("Calendar page", () => {
  it("adds a weekly series from the editor: one row per date, one activity row, one toast", async () => {
    const t = await renderApp(db, <CalendarPage />);
    await click(button("New event"));
    await settle();
    expect(dialog().querySelector("h2")!.textContent).toBe("New event");
    await typeInto(dialog().querySelector('input[placeholder="e.g. BIOL 186 lecture"]'), "Lecture");
    await click(byText(dialog(), /Repeat weekly/, "label")!.querySelector("input"));
    // today, a Wednesday, is ticked; add Monday
    await click(dialog().querySelector('[aria-label="Monday"]'));
    await click(button("Add", dialog()));
    await settle();
    // Wednesday 14 Oct 2026 to Wednesday 6 Jan 2027: 13 Wednesdays and 12 Mondays
    expect(t.rows("SELECT COUNT(*) AS n, MIN(start_at) AS first, MAX(end_at) AS last FROM events")).toEqual([
      { n: 25, first: "2026-10-14T09:30", last: "2027-01-06T10:20" },
    ]);
    expect(t.rows("SELECT summary FROM activity WHERE entity = 'events'")).toEqual([{ summary: "Added 25 “Lecture” sessions to the calendar" }]);
    expect(toastTexts()).toContain("Added 25 events");
  });

  it("refuses an end before the start and keeps Add disabled", async () => {
    await renderApp(db, <CalendarPage />);
    await click(button("New event"));
    await settle();
    await typeInto(dialog().querySelector('input[placeholder="e.g. BIOL 186 lecture"]'), "Lab");
    await typeInto(dialog().querySelectorAll('input[type="time"]')[1]!, "09:00");
    expect(dialog().textContent).toContain("Ends before it starts.");
    expect(button("Add", dialog())!.hasAttribute("disabled")).toBe(true);
  });

  it("refuses a cleared start with a message and adds nothing", async () => {
    await renderApp(db, <CalendarPage />);
    await click(button("New event"));
    await settle();
    await typeInto(dialog().querySelector('input[placeholder="e.g. BIOL 186 lecture"]'), "Lab");
    await typeInto(dialog().querySelectorAll('input[type="time"]')[0]!, "");
    expect(dialog().textContent).toContain("Add a start time.");
    expect(button("Add", dialog())!.hasAttribute("disabled")).toBe(true);
    await click(button("Add", dialog()));
    await settle();
    expect(db.raw.exec({ sql: "SELECT COUNT(*) AS n FROM events", rowMode: "object", returnValue: "resultRows" })).toEqual([{ n: 0 }]);
  });

  it("shows the selected day's items in order with their sub-lines, and the week on a time grid", async () => {
    const c = await insertCourse({ code: "BIO", name: "Biology", term: "", instructor: "", credits: null, color: "#3E7C4F" }, []);
    await insertEvent({ title: "Lecture", courseId: c, kind: "class", startAt: "2026-10-14T09:00", endAt: "2026-10-14T10:30", allDay: false });
    await insertPlannedSessions([{ title: "Review", plannedDate: "2026-10-14", plannedMinutes: 45 }]);
    // Out of the time area's view as the week opens at 08:00: drawn once the first frame is in
    await insertEvent({ title: "Late lab", courseId: c, kind: "class", startAt: "2026-10-16T22:00", endAt: "2026-10-16T23:00", allDay: false });
    await renderApp(db, <CalendarPage />);
    await settle();
    const rows = [...document.querySelectorAll(".day-panel-row")].map((r) => r.textContent);
    expect(rows).toHaveLength(2);
    expect(rows[0]).toMatch(/^ReviewStudy · 45 min$/);
    expect(rows[1]).toMatch(/^LectureClass · 9(:00)?\s?(AM)?–10:30\s?(AM)? · BIO$/);
    await click(button("Week"));
    await settle();
    const block = document.querySelector<HTMLElement>(".week-column.today .week-block")!;
    // 09:00 is two hours below 07:00; 90 minutes tall less the 2 px gap
    expect([block.style.top, block.style.height]).toEqual(["88px", "64px"]);
    const late = document.querySelector<HTMLElement>('.week-column[data-date="2026-10-16"] .week-block')!;
    expect([late.textContent, late.style.top]).toEqual([expect.stringMatching(/^Late lab/), "660px"]);
  });

  it("opens a week block's item on a click, and makes an event where the grid is double-clicked off the blocks", async () => {
    await insertEvent({ title: "Lecture", courseId: null, kind: "class", startAt: "2026-10-14T09:00", endAt: "2026-10-14T10:30", allDay: false });
    await renderApp(db, <CalendarPage />);
    await settle();
    await click(button("Week"));
    await settle();
    const column = document.querySelector(".week-column.today")!;
    const block = column.querySelector(".week-block")!;
    const doubleClick = (target: Element, px: number) =>
      act(async () => {
        target.dispatchEvent(new MouseEvent("dblclick", { bubbles: true, clientY: px }));
      });
    await doubleClick(block, 100);
    await settle();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    await click(block);
    await settle();
    expect(dialog().querySelector("h2")!.textContent).toBe("Edit event");
    // 12:00 is five hours below 07:00
    await doubleClick(column, 5 * 44 + 3);
    await settle();
    expect(dialog().querySelector("h2")!.textContent).toBe("New event");
    expect(dialog().querySelector<HTMLInputElement>('input[type="time"]')!.value).toBe("12:00");
  });

  it("opens an event from the day panel with its whole row in the editor", async () => {
    await insertEvent({ title: "Lab", courseId: null, kind: "class", startAt: "2026-10-14T13:00", endAt: "2026-10-14T15:00", allDay: false, location: "Room 12", notes: "Bring goggles" });
    await renderApp(db, <CalendarPage />);
    await settle();
    await click(byText(document.body, /^Lab/, "button.day-panel-row"));
    await settle();
    expect(dialog().querySelector("h2")!.textContent).toBe("Edit event");
    const values = [...dialog().querySelectorAll<HTMLInputElement | HTMLTextAreaElement>("input, textarea")].map((f) => f.value);
    expect(values).toEqual(expect.arrayContaining(["Lab", "Room 12", "Bring goggles", "13:00", "15:00"]));
  });

  it("keeps an event's archived course in the editor's course menu, and only that archived one", async () => {
    const course = { term: "", instructor: "", credits: null, color: "#3E7C4F" };
    const old = await insertCourse({ ...course, code: "HIST 101", name: "History" }, []);
    await insertCourse({ ...course, code: "PHIL 110", name: "Philosophy" }, []);
    await insertCourse({ ...course, code: "BIO 186", name: "Biology" }, []);
    await db.execute("UPDATE courses SET archived = 1 WHERE code IN ('HIST 101', 'PHIL 110')");
    await insertEvent({ title: "Seminar", courseId: old, kind: "class", startAt: "2026-10-14T13:00", endAt: "2026-10-14T14:00", allDay: false, location: "", notes: "" });
    await renderApp(db, <CalendarPage />);
    await settle();
    await click(byText(document.body, /^Seminar/, "button.day-panel-row"));
    await settle();
    const courseMenu = [...dialog().querySelectorAll<HTMLSelectElement>("select")].find((m) => [...m.options].some((o) => o.text === "None"))!;
    expect([...courseMenu.options].map((o) => o.text)).toEqual(["None", "BIO 186", "HIST 101"]);
    expect(courseMenu.selectedOptions[0]!.text).toBe("HIST 101");
  });

  it("moves a month back and forth with Ctrl and the arrow keys", async () => {
    await renderApp(db, <CalendarPage />);
    const title = () => document.querySelector(".page-header h1")!.textContent;
    const october = title();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", ctrlKey: true }));
    await settle();
    expect(title()).not.toBe(october);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft", ctrlKey: true }));
    await settle();
    expect(title()).toBe(october);
  });
});
