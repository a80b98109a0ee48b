import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { dateFormats } from "../../lib/dates";
import { byText, click, key } from "../../test/render";
import { insertCourse, setCourseArchived } from "../../data/entities";
import { addedText, dueChipText, FOCUS_DELAY_MS, QUICK_ADD_HINT, QuickAddDialog } from "./QuickAddDialog";
import { advance, closeApp, FIXED_TODAY, openDatabase, renderApp, settle, toastTexts, typeInto, type TestApp } from "../../test/testApp";

let db: MemoryDatabase;
let t: TestApp;

beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const course = (code: string, name: string) =>
  insertCourse({ code, name, term: "", instructor: "", credits: 3, color: "#1F7A89" }, []);

async function openQuickAdd() {
  t = await renderApp(db, <QuickAddDialog />);
  await act(async () => t.app().setQuickAddOpen(true));
  await settle();
  return document.querySelector<HTMLInputElement>('input[aria-label="Describe the assignment"]')!;
}

describe("QuickAddDialog", () => {
  it("previews the parsed line and adds it on Enter", async () => {
    const bio = await course("BIOL 186", "Cell Biology");
    const input = await openQuickAdd();
    await advance(FOCUS_DELAY_MS);
    expect(document.activeElement).toBe(input);
    // A line typed in Hebrew or Arabic reads right to left in the field.
    expect(input.getAttribute("dir")).toBe("auto");
    expect(document.body.textContent).toContain(QUICK_ADD_HINT);
    await typeInto(input, "Lab report BIOL 186 due fri 5pm !!");
    const preview = document.querySelector(".quick-add-preview")!.textContent!;
    expect(preview).toContain("Lab report");
    expect(preview).toContain("BIOL 186");
    expect(preview).toContain("Lab");
    expect(preview).toContain("High");
    await key(input, { key: "Enter" });
    await settle();
    expect(t.rows("SELECT title, course_id, due_date, due_time, kind, priority, reminder_minutes FROM assignments")).toEqual([
      { title: "Lab report", course_id: bio, due_date: "2026-10-16", due_time: "17:00", kind: "lab", priority: 2, reminder_minutes: null },
    ]);
    expect(toastTexts()).toEqual([addedText("Lab report", "2026-10-16", FIXED_TODAY)]);
    expect(document.querySelector(".quick-add")).toBeNull();
  });

  it("stores a title typed with a NUL character without it", async () => {
    const input = await openQuickAdd();
    await typeInto(input, "Lab\0 report\0");
    await key(input, { key: "Enter" });
    await settle();
    expect(t.rows("SELECT title FROM assignments")).toEqual([{ title: "Lab report" }]);
    expect(t.rows("SELECT summary FROM activity")).toEqual([{ summary: "Added “Lab report”" }]);
  });

  it("gives the default reminder only when notifications are on and a date was found", async () => {
    await db.execute(
      "INSERT INTO settings (key, value) VALUES ('notifications', '{\"enabled\":true,\"defaultReminderMinutes\":60}')",
    );
    for (const line of ["Essay tomorrow", "Reading notes"]) {
      const input = await openQuickAdd();
      await typeInto(input, line);
      await key(input, { key: "Enter" });
      await settle();
    }
    expect(t.rows("SELECT title, reminder_minutes FROM assignments ORDER BY id")).toEqual([
      { title: "Essay", reminder_minutes: 60 },
      { title: "Reading notes", reminder_minutes: null },
    ]);
  });

  it("never recognises an archived course, and files under the open course page", async () => {
    const old = await course("HIST 1", "History");
    await setCourseArchived({ id: old, code: "HIST 1", name: "History" }, true);
    const math = await course("MATH 100", "Calculus");
    const input = await openQuickAdd();
    await act(async () => t.app().navigate({ name: "course", id: math }));
    await typeInto(input, "Essay HIST 1");
    await key(input, { key: "Enter" });
    await settle();
    expect(t.rows("SELECT title, course_id FROM assignments")).toEqual([{ title: "Essay HIST 1", course_id: math }]);
  });

  it("adds nothing for a line without a title, and closes on Escape", async () => {
    const input = await openQuickAdd();
    await typeInto(input, "!high today");
    await key(input, { key: "Enter" });
    await settle();
    expect(t.rows("SELECT * FROM assignments")).toEqual([]);
    expect(document.querySelector(".quick-add")).not.toBeNull();
    await key(window, { key: "Escape" });
    expect(document.querySelector(".quick-add")).toBeNull();
  });

  it("keeps the focus inside while open and gives it back on Escape", async () => {
    t = await renderApp(
      db,
      <>
        <button id="sidebar-item">Courses</button>
        <QuickAddDialog />
      </>,
    );
    const opener = document.querySelector<HTMLButtonElement>("#sidebar-item")!;
    opener.focus();
    await act(async () => t.app().setQuickAddOpen(true));
    const input = document.querySelector<HTMLInputElement>('input[aria-label="Describe the assignment"]')!;
    await advance(FOCUS_DELAY_MS);
    expect(document.activeElement).toBe(input);
    const more = byText(document.body, "More options", "button")!;
    // Tab moves on inside the card; from its last control, Tab returns to the first.
    more.focus();
    expect((await key(more, { key: "Tab" })).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(input);
    expect((await key(input, { key: "Tab", shiftKey: true })).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(more);
    await key(document.activeElement!, { key: "Escape" });
    expect(document.querySelector(".quick-add")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("hands the parsed fields to the full editor with More options", async () => {
    const input = await openQuickAdd();
    await typeInto(input, "Midterm oct 30 14:00 !!!");
    await click(byText(document.body, "More options", "button"));
    await settle();
    expect(document.querySelector(".quick-add")).toBeNull();
    expect(document.querySelector(".dialog h2")?.textContent).toBe("New assignment");
    expect(document.querySelector<HTMLInputElement>('input[placeholder="e.g. Lab report 3"]')!.value).toBe("Midterm");
    expect(document.querySelector<HTMLInputElement>('input[type="date"]')!.value).toBe("2026-10-30");
    expect(document.querySelector<HTMLInputElement>('input[type="time"]')!.value).toBe("14:00");
  });

  it.each([
    ["Midterm MATH 100 oct 30 14:00 !!!", ["Midterm", "MATH 100", dateFormats.short("2026-10-30"), dateFormats.time("14:00"), "Exam", "Urgent"]],
    ["Essay tomorrow !high", ["Essay", "No course", `Tomorrow, ${dateFormats.short("2026-10-15")}`, "High"]],
  ])("shows the chips of %j", async (line, chips) => {
    await course("MATH 100", "Calculus");
    const input = await openQuickAdd();
    await typeInto(input, line);
    expect([...document.querySelectorAll(".quick-add-preview .chip")].map((c) => c.textContent)).toEqual(chips);
  });

  it("keeps the dialog and the line when adding fails", async () => {
    db.raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON assignments BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const input = await openQuickAdd();
    await typeInto(input, "Essay fri");
    await key(input, { key: "Enter" });
    await settle();
    expect(document.querySelector(".toast.error")?.textContent).toContain("disk is full");
    expect(document.querySelector(".quick-add")).not.toBeNull();
    expect(input.value).toBe("Essay fri");
    expect(t.rows("SELECT * FROM assignments")).toEqual([]);
  });

  it("closes on a press on the backdrop and opens again with an empty line", async () => {
    const input = await openQuickAdd();
    await typeInto(input, "Essay");
    await act(async () => {
      document.querySelector(".quick-add-overlay")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(document.querySelector(".quick-add")).toBeNull();
    await act(async () => t.app().setQuickAddOpen(true));
    await settle();
    expect(document.querySelector<HTMLInputElement>(".quick-add input")!.value).toBe("");
    expect(t.rows("SELECT * FROM assignments")).toEqual([]);
  });

  it("adds the short date to the due chip only when the day label is not already a date", () => {
    expect(dueChipText("2026-10-16", FIXED_TODAY)).toBe(`${dateFormats.weekday("2026-10-16")}, ${dateFormats.short("2026-10-16")}`);
    expect(dueChipText("2026-10-30", FIXED_TODAY)).toBe(dateFormats.short("2026-10-30"));
  });

  it.each([
    ["tomorrow", "2026-10-15", "Added “Essay”, due tomorrow"],
    ["today", FIXED_TODAY, "Added “Essay”, due today"],
    ["yesterday", "2026-10-13", "Added “Essay”, due yesterday"],
    ["a weekday this week", "2026-10-16", `Added “Essay”, due ${dateFormats.weekday("2026-10-16")}`],
    ["a later date", "2026-11-04", `Added “Essay”, due ${dateFormats.short("2026-11-04")}`],
    ["no date", null, "Added “Essay”"],
  ])("writes the added toast for %s with the day as the chips format it", (_what, due, text) => {
    expect(addedText("Essay", due, FIXED_TODAY)).toBe(text);
  });
});
