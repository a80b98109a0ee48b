import { afterEach, beforeEach, expect, it } from "vitest";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { insertCourse, insertPlannedSessions, listStudySessions, type StudySession } from "../../data/entities";
import { byText, click } from "../../test/render";
import { closeApp, FIXED_TODAY, openDatabase, renderApp, settle, toastTexts, typeInto } from "../../test/testApp";
import { useStudyLog } from "./StudyLogProvider";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const save = () => byText(dialog()!, "Save", "button") as HTMLButtonElement;

function Opener({ session }: { session?: StudySession }) {
  const { openLogger } = useStudyLog();
  return (
    <button type="button" onClick={() => openLogger(session)}>
      open
    </button>
  );
}

it("logs study away from the timer, and 0 minutes keeps Save disabled", async () => {
  const bio = await insertCourse({ code: "BIO", name: "Biology", term: "", instructor: "", credits: null, color: "#3E7C4F" }, []);
  const t = await renderApp(db, <Opener />);
  await click(byText(document.body, "open", "button"));
  await settle();
  expect(dialog()!.textContent).toContain("Log study time");
  expect(dialog()!.textContent).toContain("Record time you studied away from the timer.");
  expect(save().disabled).toBe(true); // no title yet
  await typeInto(dialog()!.querySelector('input[placeholder="e.g. Neuron anatomy"]'), "Neuron anatomy");
  await typeInto(dialog()!.querySelector("select"), String(bio));
  await typeInto(dialog()!.querySelector('input[min="1"]'), "0");
  expect(save().disabled).toBe(true);
  await click(save());
  await settle();
  expect(t.rows("SELECT COUNT(*) AS n FROM study_sessions")).toEqual([{ n: 0 }]);
  await typeInto(dialog()!.querySelector('input[min="1"]'), "45");
  expect(save().disabled).toBe(false);
  await click(save());
  await settle();
  expect(dialog()).toBeNull();
  expect(toastTexts()).toContain("Logged 45 min");
  expect(t.rows("SELECT title, course_id, planned_date, status, actual_minutes FROM study_sessions")).toEqual([
    { title: "Neuron anatomy", course_id: bio, planned_date: FIXED_TODAY, status: "done", actual_minutes: 45 },
  ]);
});

it.each([
  ["a cleared date", "", "Choose the day you studied."],
  ["a date after today", "2099-01-01", "The date can’t be later than today."],
])("refuses %s with a message and writes nothing", async (_what, date, message) => {
  const t = await renderApp(db, <Opener />);
  await click(byText(document.body, "open", "button"));
  await settle();
  await typeInto(dialog()!.querySelector('input[placeholder="e.g. Neuron anatomy"]'), "Neuron anatomy");
  await typeInto(dialog()!.querySelector('input[type="date"]'), date);
  expect(dialog()!.textContent).toContain(message);
  expect(save().disabled).toBe(true);
  await click(save());
  await settle();
  expect(dialog()).not.toBeNull();
  expect(t.rows("SELECT COUNT(*) AS n FROM study_sessions")).toEqual([{ n: 0 }]);
});

it("marks a planned session done with only the minutes, prefilled from the plan", async () => {
  await insertPlannedSessions([{ title: "Read chapter 3", plannedDate: FIXED_TODAY, plannedStart: "10:00", plannedMinutes: 50 }]);
  const [session] = await listStudySessions(FIXED_TODAY, FIXED_TODAY);
  const t = await renderApp(db, <Opener session={session} />);
  await click(byText(document.body, "open", "button"));
  await settle();
  expect(dialog()!.textContent).toContain("Mark session done");
  expect(dialog()!.textContent).toContain("How long did you actually study?");
  expect(dialog()!.querySelectorAll("input")).toHaveLength(1);
  expect((dialog()!.querySelector("input") as HTMLInputElement).value).toBe("50");
  await click(save());
  await settle();
  expect(t.rows("SELECT status, actual_minutes FROM study_sessions")).toEqual([{ status: "done", actual_minutes: 50 }]);
});

it("refuses “Start timer instead” inside the dialog while a session runs, keeping what was typed", async () => {
  await db.execute("INSERT INTO focus_sessions (title, status) VALUES ('Essay', 'running')");
  const t = await renderApp(db, <Opener />);
  await click(byText(document.body, "open", "button"));
  await settle();
  await typeInto(dialog()!.querySelector('input[placeholder="e.g. Neuron anatomy"]'), "Neuron anatomy");
  await typeInto(dialog()!.querySelector('input[min="1"]'), "45");
  await click(byText(dialog()!, "Start timer instead", "button"));
  await settle();
  expect(dialog()).not.toBeNull();
  expect(dialog()!.querySelector('[role="alert"]')?.textContent).toBe("Finish your current focus session first.");
  expect((dialog()!.querySelector('input[placeholder="e.g. Neuron anatomy"]') as HTMLInputElement).value).toBe("Neuron anatomy");
  expect((dialog()!.querySelector('input[min="1"]') as HTMLInputElement).value).toBe("45");
  expect(t.app().route).toEqual({ name: "home" });
  expect(t.rows("SELECT title FROM focus_sessions")).toEqual([{ title: "Essay" }]);
  // Still the student's to save as a log.
  await click(save());
  await settle();
  expect(dialog()).toBeNull();
  expect(t.rows("SELECT title, actual_minutes FROM study_sessions")).toEqual([{ title: "Neuron anatomy", actual_minutes: 45 }]);
});

it("starts the timer from the dialog and closes it when no session runs", async () => {
  const t = await renderApp(db, <Opener />);
  await click(byText(document.body, "open", "button"));
  await settle();
  await typeInto(dialog()!.querySelector('input[placeholder="e.g. Neuron anatomy"]'), "  Neuron anatomy ");
  await click(byText(dialog()!, "Start timer instead", "button"));
  await settle();
  expect(dialog()).toBeNull();
  expect(t.app().route).toEqual({ name: "focus" });
  expect(t.rows("SELECT title, status FROM focus_sessions")).toEqual([{ title: "Neuron anatomy", status: "running" }]);
});
