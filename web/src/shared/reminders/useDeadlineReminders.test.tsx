import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { EditionContext } from "../../context/edition";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { insertAssignment } from "../../data/entities";
import { saveSection } from "../../settings";
import { advance, closeApp, openDatabase, renderApp, settle } from "../../test/testApp";
import { runReminders, useDeadlineReminders, type ReminderSender } from "./useDeadlineReminders";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

function recorder() {
  const sent: [string, string][] = [];
  const sender: ReminderSender = { send: async (title, body) => void sent.push([title, body]) };
  return { sent, sender };
}
const remindedAt = () => (db.raw.exec({ sql: "SELECT title, reminded_at FROM assignments ORDER BY id", rowMode: "object", returnValue: "resultRows" }) as { title: string; reminded_at: string | null }[]);

it("notifies once inside its hour and marks without notifying when missed by more than an hour", async () => {
  // Today is Wednesday 2026-10-14; the clock stands at 09:00.
  await insertAssignment({ courseId: null, title: "Essay", dueDate: "2026-10-14", dueTime: "10:00", reminderMinutes: 120, kind: "project" });
  await insertAssignment({ courseId: null, title: "Missed", dueDate: "2026-10-13", dueTime: "18:00", reminderMinutes: 60, kind: "project" });
  await insertAssignment({ courseId: null, title: "Later", dueDate: "2026-10-20", reminderMinutes: 60, kind: "project" });
  await insertAssignment({ courseId: null, title: "No lead", dueDate: "2026-10-14", reminderMinutes: null, kind: "project" });
  const { sent, sender } = recorder();
  await runReminders(sender, () => false);
  expect(sent).toHaveLength(1);
  expect(sent[0]![0]).toBe("Essay");
  expect(sent[0]![1]).toMatch(/^Due Wednesday .*10.00/);
  expect(remindedAt().map((r) => [r.title, r.reminded_at !== null])).toEqual([
    ["Essay", true],
    ["Missed", true],
    ["Later", false],
    ["No lead", false],
  ]);
  await runReminders(sender, () => false);
  expect(sent).toHaveLength(1);
});

it("a run under a clock a year ahead does not use up a reminder: it goes out when its moment comes", async () => {
  // Today is Wednesday 2026-10-14 at 09:00; the essay's reminder moment is 08:00.
  await insertAssignment({ courseId: null, title: "Essay", dueDate: "2026-10-14", dueTime: "10:00", reminderMinutes: 120, kind: "project" });
  const { sent, sender } = recorder();
  const yearAhead = new Date(2027, 9, 14, 9, 0).getTime();
  await runReminders(sender, () => false, yearAhead);
  // long past due under that clock: marked without a notice
  expect(sent).toEqual([]);
  expect(remindedAt()[0]!.reminded_at?.startsWith("2027-10-14")).toBe(true);

  await runReminders(sender, () => false, new Date(2026, 9, 14, 9, 0).getTime());
  expect(sent.map(([t]) => t)).toEqual(["Essay"]);
  expect(remindedAt()[0]!.reminded_at).toBe(new Date(2026, 9, 14, 9, 0).toISOString().replace(/\.\d{3}Z$/, "Z"));
  await runReminders(sender, () => false, new Date(2026, 9, 14, 9, 1).getTime());
  expect(sent).toHaveLength(1);
});

function Reminders({ sender }: { sender: ReminderSender }) {
  useDeadlineReminders(sender);
  return null;
}

it.each([
  ["the web edition", false, true, 0],
  ["the desktop with notifications off", true, false, 0],
  ["the desktop with notifications on", true, true, 2],
])("runs at once and every minute only in %s", async (_name, isDesktop, enabled, notices) => {
  await saveSection("notifications", { enabled, defaultReminderMinutes: null });
  await insertAssignment({ courseId: null, title: "Now", dueDate: "2026-10-14", dueTime: "09:30", reminderMinutes: 60, kind: "project" });
  const { sent, sender } = recorder();
  await renderApp(
    db,
    <EditionContext.Provider value={{ isDesktop }}>
      <Reminders sender={sender} />
    </EditionContext.Provider>,
  );
  await settle();
  // A second one comes due a minute later and is caught by the next run.
  await insertAssignment({ courseId: null, title: "Soon", dueDate: "2026-10-14", dueTime: "09:31", reminderMinutes: 30, kind: "project" });
  vi.setSystemTime(new Date(2026, 9, 14, 9, 1));
  await advance(60_000);
  await settle();
  expect(sent.map(([t]) => t)).toEqual(notices === 0 ? [] : ["Now", "Soon"]);
});
