import { describe, expect, it } from "vitest";
import { assignment, event, model, session, TODAY } from "./modelFixture";
import { reminders } from "./timing";
import type { MirrorModel, WantedEvent } from "./types";
import { wantedEvents } from "./wantedEvents";

const at = (dateTime: string) => ({ dateTime, timeZone: "Europe/Berlin" });
const popups = (...minutes: number[]) => ({ useDefault: false, overrides: minutes.map((m) => ({ method: "popup", minutes: m })) });

function only(m: MirrorModel): WantedEvent {
  const list = wantedEvents(m);
  expect(list).toHaveLength(1);
  return list[0]!;
}

describe("deadlines", () => {
  it.each([
    // kind, due time, start, end
    ["assignment", "23:50", "2026-10-14T23:20:00", "2026-10-14T23:50:00"],
    ["lab", "00:10", "2026-10-13T23:40:00", "2026-10-14T00:10:00"], // the block starts the day before
    ["exam", "23:30", "2026-10-14T23:30:00", "2026-10-15T01:30:00"], // runs past midnight
    ["quiz", "09:00", "2026-10-14T09:00:00", "2026-10-14T10:00:00"],
  ])("a %s due at %s runs %s – %s", (kind, dueTime, start, end) => {
    const w = only(model({ assignments: [assignment({ kind, dueTime })] }));
    expect(w.body.start).toEqual(at(start));
    expect(w.body.end).toEqual(at(end));
    expect(w.body.reminders).toEqual(popups(1440, 120));
  });

  it("names the kind, the course and the state, and goes to the course's calendar in its colour", () => {
    const list = wantedEvents(
      model({
        assignments: [
          assignment({ id: 1, kind: "exam", title: "Midterm", dueTime: "10:00" }),
          assignment({ id: 2, kind: "project", status: "done" }),
          assignment({ id: 3, kind: "essay", courseId: null, title: "Scholarship form" }),
          assignment({ id: 4, kind: "task", courseId: 7, title: "Of a deleted course" }),
        ],
      }),
    );
    expect(list.map((w) => [w.key, w.calendar, w.body.summary, w.body.colorId, w.body.transparency])).toEqual([
      ["a:1", "course:1", "Exam: BIO 201 · Midterm", "7", "opaque"],
      ["a:2", "course:1", "✓ Project due: BIO 201 · Lab report", "7", "transparent"],
      ["a:3", "main", "Due: Scholarship form", undefined, "transparent"],
      ["a:4", "main", "To do: Of a deleted course", undefined, "transparent"],
    ]);
    expect(list[1]!.body.reminders).toEqual(popups()); // done: no reminders
    expect(list[0]!.body.description).toBe("From Quillbee.");
  });

  it("is an all-day event without a due time, reminding at 09:00 the day before", () => {
    const w = only(model({ assignments: [assignment()] }));
    expect(w.body.start).toEqual({ date: TODAY });
    expect(w.body.end).toEqual({ date: "2026-10-15" });
    expect(w.body.reminders).toEqual(popups(900));
  });

  it("leaves out the colour of a course whose calendar shows it exactly, and labels by name without a code", () => {
    const m = model({
      courses: [{ id: 1, code: "", name: "Cell biology", color: "#1F7A89" }],
      assignments: [assignment()],
      exactColorCourses: new Set([1]),
    });
    const w = only(m);
    expect(w.body.summary).toBe("Due: Cell biology · Lab report");
    expect("colorId" in w.body).toBe(false);
  });

  it("mirrors only the window from today − 14 to today + 120", () => {
    const dates = ["2026-09-29", "2026-09-30", "2027-02-11", "2027-02-12"];
    const list = wantedEvents(model({ assignments: dates.map((dueDate, i) => assignment({ id: i, dueDate })) }));
    expect(list.map((w) => w.day)).toEqual(["2026-09-30", "2027-02-11"]);
  });
});

describe("classes and events", () => {
  it.each([
    // start, end, start sent, end sent
    [`${TODAY}T10:00`, `${TODAY}T11:30`, "2026-10-14T10:00:00", "2026-10-14T11:30:00"],
    [`${TODAY}T22:00`, "2026-10-15T01:00", "2026-10-14T22:00:00", "2026-10-15T01:00:00"],
    [`${TODAY}T10:00`, null, "2026-10-14T10:00:00", "2026-10-14T11:00:00"], // 60 minutes by default
    [`${TODAY}T10:00`, `${TODAY}T09:00`, "2026-10-14T10:00:00", "2026-10-14T11:00:00"], // an end before the start
  ])("%s to %s", (startAt, endAt, start, end) => {
    const w = only(model({ events: [event({ startAt, endAt })] }));
    expect([w.body.start, w.body.end]).toEqual([at(start), at(end)]);
  });

  it.each([
    // all_day, start, end, first day, day after the last
    [1, `${TODAY}T10:00`, "2026-10-16T12:00", TODAY, "2026-10-17"],
    [0, TODAY, null, TODAY, "2026-10-15"], // no clock time
    [1, TODAY, "2026-10-10", TODAY, "2026-10-15"], // an end before the start is ignored
  ])("all-day %i from %s to %s", (allDay, startAt, endAt, first, after) => {
    const w = only(model({ events: [event({ allDay, startAt, endAt })] }));
    expect([w.body.start, w.body.end]).toEqual([{ date: first }, { date: after }]);
  });

  it.each([
    // kind, class reminder, reminders
    ["class", 10, popups(10)],
    ["class", null, popups()],
    ["exam", 10, popups(1440, 120)],
    ["office_hours", 10, popups(30)],
  ] as const)("a %s with class reminder %s", (kind, classReminder, expected) => {
    const m = model({ events: [event({ kind })] });
    const w = only({ ...m, google: { ...m.google, classReminder } });
    expect(w.body.reminders).toEqual(expected);
  });

  it("says Exam, carries the location and has no transparency", () => {
    const w = only(model({ events: [event({ kind: "exam", title: "Final", location: "Hall B" })] }));
    expect(w.body.summary).toBe("Exam: BIO 201 · Final");
    expect(w.body.location).toBe("Hall B");
    expect(w.body.transparency).toBeUndefined();
    expect(only(model({ events: [event()] })).body.location).toBeUndefined();
  });
});

describe("study sessions", () => {
  it.each([
    // session, summary, start, end, reminders
    [{}, "📚 Study: BIO 201 · Mitosis", at("2026-10-14T18:00:00"), at("2026-10-14T18:50:00"), popups(5)],
    [{ status: "done", actualMinutes: 35 }, "✓ Study: BIO 201 · Mitosis", at("2026-10-14T18:00:00"), at("2026-10-14T18:35:00"), popups()],
    [{ status: "done", actualMinutes: 0 }, "✓ Study: BIO 201 · Mitosis", at("2026-10-14T18:00:00"), at("2026-10-14T18:50:00"), popups()],
    [{ plannedMinutes: null }, "📚 Study: BIO 201 · Mitosis", at("2026-10-14T18:00:00"), at("2026-10-14T18:45:00"), popups(5)],
    [{ plannedStart: null }, "📚 Study: BIO 201 · Mitosis", { date: TODAY }, { date: "2026-10-15" }, popups()],
  ])("%j", (over, summary, start, end, expected) => {
    const w = only(model({ sessions: [session(over)] }));
    expect([w.body.summary, w.body.start, w.body.end, w.body.reminders]).toEqual([summary, start, end, expected]);
    expect(w.body.description).toBe("Planned in Quillbee. Start the timer in Focus when you begin.");
  });

  it("leaves out skipped and undated sessions", () => {
    const list = wantedEvents(model({ sessions: [session({ status: "skipped" }), session({ id: 2, plannedDate: null })] }));
    expect(list).toEqual([]);
  });
});

describe("switches and the daily plan", () => {
  it("mirrors only what is switched on", () => {
    const m = model({ assignments: [assignment()], events: [event()], sessions: [session()] });
    const keys = (google: Partial<MirrorModel["google"]>) => wantedEvents({ ...m, google: { ...m.google, ...google } }).map((w) => w.key);
    expect(keys({})).toEqual(["a:1", "e:1", "s:1"]);
    expect(keys({ deadlines: false, sessions: false })).toEqual(["e:1"]);
    expect(keys({ deadlines: false, classes: false, sessions: false, dailyPlan: true })).toEqual([
      "plan:2026-10-14", "plan:2026-10-15", "plan:2026-10-16", "plan:2026-10-17", "plan:2026-10-18", "plan:2026-10-19", "plan:2026-10-20",
    ]);
  });

  it("makes the plan a 15-minute transparent event in the main calendar at the plan time", () => {
    const m = model();
    const [first] = wantedEvents({ ...m, google: { ...m.google, dailyPlan: true, dailyPlanTime: "07:30" } });
    expect(first).toMatchObject({
      key: "plan:2026-10-14",
      calendar: "main",
      day: TODAY,
      body: { summary: "🐾 Today’s plan", start: at("2026-10-14T07:30:00"), end: at("2026-10-14T07:45:00"), reminders: popups(0), transparency: "transparent" },
    });
    expect(first!.body.colorId).toBeUndefined();
  });
});

describe("reminders", () => {
  it.each([
    [[1440, 120], true, [900]], // both become 09:00 the day before
    [[10080, 2880, 1440], true, [9540, 2340, 900]],
    [[50000, 30], false, [30]], // beyond four weeks: dropped
    [[40320, 0, -5], false, [40320, 0]],
    [[1, 2, 3, 4, 5, 6, 7], false, [7, 6, 5, 4, 3]], // the five largest
    [[30, 30, "x", Number.NaN], false, [30]],
  ])("%j (all-day %s) → %j", (values, allDay, expected) => {
    expect(reminders(values, allDay).overrides.map((o) => o.minutes)).toEqual(expected);
  });
});
