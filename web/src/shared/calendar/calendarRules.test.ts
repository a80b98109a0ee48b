import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setDatabase } from "../../data";
import { createMemoryDatabase, type MemoryDatabase } from "../../data/memoryDatabase";
import type { Assignment, CalendarEvent, StudySession } from "../../data/entities";
import { eventRecord, formFromEvent, isEventFormValid, mondayIndex, newEventForm, startTimeError, timeRangeError, untilError, weeklyDates, withEventDate } from "./eventRecord";
import { buildCalendarItems, monthCellOrder } from "./itemRules";
import type { CalendarItem } from "./items";
import { layoutOverlaps } from "./layoutOverlaps";
import { dropChanges, eventMove, moveCalendarItem, UNTIMED } from "./moveCalendarItem";

const t = (h: string) => Number(h.slice(0, 2)) * 60 + Number(h.slice(3, 5));
const timed = (name: string, start: string, end: string | null) => ({ name, start: t(start), end: end === null ? null : t(end) });

describe("layoutOverlaps", () => {
  it.each([
    ["a chain of three shares two columns, the third reusing the first's", [timed("a", "09:00", "10:00"), timed("b", "09:30", "10:30"), timed("c", "10:00", "11:00")], { a: [0, 2], b: [1, 2], c: [0, 2] }],
    ["separate items each take the full width", [timed("a", "09:00", "10:00"), timed("b", "13:00", null)], { a: [0, 1], b: [0, 1] }],
    ["an item without an end lasts 30 minutes", [timed("a", "09:00", null), timed("b", "09:20", "10:00"), timed("c", "09:30", "10:00")], { a: [0, 2], b: [1, 2], c: [0, 2] }],
    ["touching items do not overlap", [timed("a", "09:00", "10:00"), timed("b", "10:00", "11:00")], { a: [0, 1], b: [0, 1] }],
    ["three at once take three columns", [timed("c", "09:10", "09:50"), timed("a", "09:00", "10:00"), timed("b", "09:05", "10:00")], { a: [0, 3], b: [1, 3], c: [2, 3] }],
  ])("%s", (_, items, expected) => {
    const placed = Object.fromEntries(layoutOverlaps(items).map((p) => [p.item.name, [p.column, p.columns]]));
    expect(placed).toEqual(expected);
  });
});

describe("weekly series", () => {
  it("counts Mondays and Wednesdays over 84 days, both ends included", () => {
    // 2026-10-12 is a Monday
    const dates = weeklyDates("2026-10-12", "2027-01-04", [0, 2]);
    expect(dates).toHaveLength(25);
    expect(dates.filter((d) => mondayIndex(d) === 0)).toHaveLength(13);
    expect(dates[0]).toBe("2026-10-12");
    expect(dates.at(-1)).toBe("2027-01-04");
  });

  it("stops at 300 dates and gives none without a day", () => {
    expect(weeklyDates("2026-01-01", "2030-01-01", [0, 1, 2, 3, 4, 5, 6])).toHaveLength(300);
    expect(weeklyDates("2026-01-01", "2026-12-31", [])).toEqual([]);
  });

  // A series with no dates of its own would be stored as one single event: it is refused instead.
  it.each([
    [{ repeat: true, date: "2026-10-12", until: "2026-10-11" }, "The series can’t end before the event’s date."],
    [{ repeat: true, date: "2026-10-12", until: "" }, "Choose the last date of the series."],
    [{ repeat: true, date: "2026-10-12", until: "2026-10-12" }, null],
    [{ repeat: true, date: "2026-10-12", until: "2027-01-04" }, null],
    [{ repeat: false, date: "2026-10-12", until: "2026-10-01" }, null],
  ])("the last date of %o is refused with %s", (form, error) => {
    expect(untilError(form)).toBe(error);
    expect(isEventFormValid({ ...newEventForm(form.date), title: "Lab", ...form })).toBe(error === null);
  });

  it.each([
    ["2026-10-12", 0],
    ["2026-10-17", 5],
    ["2026-10-18", 6],
  ])("%s is weekday %i counted from Monday", (date, index) => {
    expect(mondayIndex(date)).toBe(index);
  });
});

describe("the event form", () => {
  // 2026-10-12 is a Monday (0), 10-13 a Tuesday (1), 10-14 a Wednesday (2).
  it.each([
    ["the event's weekday moves with its date", "2026-10-12", [0], "2026-10-13", [1]],
    ["other ticked days stay", "2026-10-12", [0, 2], "2026-10-16", [2, 4]],
    ["moving onto another ticked day keeps it once", "2026-10-12", [0, 2], "2026-10-14", [2]],
    ["a day the student unticked stays unticked", "2026-10-12", [2], "2026-10-13", [2]],
    ["the same weekday a week later changes nothing", "2026-10-12", [0, 3], "2026-10-19", [0, 3]],
    ["a cleared date keeps the days", "2026-10-12", [0], "", [0]],
  ])("%s", (_, from, days, to, after) => {
    const form = { ...newEventForm(from), repeat: true, days };
    expect(withEventDate(form, to)).toMatchObject({ date: to, days: after });
  });

  it("starts a new event at 09:30 for 50 minutes on its day, repeating until 84 days later", () => {
    expect(newEventForm("2026-10-14")).toMatchObject({ start: "09:30", end: "10:20", kind: "class", days: [2], until: "2027-01-06", repeat: false });
    expect(newEventForm("2026-10-14", "14:15")).toMatchObject({ start: "14:15", end: "15:05" });
  });

  it("stores a timed event with its date and an all-day one as the date alone", () => {
    const form = { ...newEventForm("2026-10-14"), title: "Lab" };
    expect(eventRecord(form)).toMatchObject({ startAt: "2026-10-14T09:30", endAt: "2026-10-14T10:20", allDay: false });
    expect(eventRecord({ ...form, allDay: true }, "2026-10-16")).toMatchObject({ startAt: "2026-10-16", endAt: null, allDay: true });
  });

  it("reads an event back, with 09:00–10:00 when it has no times", () => {
    const e = { title: "Fair", kind: "event", courseId: null, startAt: "2026-10-14", endAt: null, allDay: 1, location: "", notes: "" } as CalendarEvent;
    expect(formFromEvent(e)).toMatchObject({ date: "2026-10-14", allDay: true, start: "09:00", end: "10:00" });
  });

  it("refuses an end that is not after the start, and a blank title", () => {
    const form = { ...newEventForm("2026-10-14"), title: "Lab", end: "09:30" };
    expect(timeRangeError(form)).toBe("Ends before it starts.");
    expect(isEventFormValid(form)).toBe(false);
    expect(isEventFormValid({ ...form, allDay: true })).toBe(true);
    expect(isEventFormValid({ ...form, allDay: true, title: "  " })).toBe(false);
  });

  it("refuses a date, or a repeat's last date, outside four-digit years", () => {
    const form = { ...newEventForm("2026-10-14"), title: "Lab" };
    expect(isEventFormValid(form)).toBe(true);
    expect(isEventFormValid({ ...form, date: "275760-09-13" })).toBe(false);
    expect(isEventFormValid({ ...form, repeat: true, until: "275760-09-13" })).toBe(false);
    expect(isEventFormValid({ ...form, repeat: false, until: "275760-09-13" })).toBe(true);
  });
});

describe("event times", () => {
  it.each([
    ["a start and a later end", "09:30", "10:20", false, null, null, true],
    ["a cleared start", "", "10:20", false, "Add a start time.", null, false],
    ["a half-typed start", "9:", "10:20", false, "Add a start time.", null, false],
    ["a cleared end", "09:30", "", false, null, "Add an end time.", false],
    ["both cleared", "", "", false, "Add a start time.", "Add an end time.", false],
    ["an end at the start", "09:30", "09:30", false, null, "Ends before it starts.", false],
    ["cleared times on an all-day event", "", "", true, null, null, true],
  ] as const)("%s", (_what, start, end, allDay, startError, endError, valid) => {
    const form = { ...newEventForm("2026-10-14"), title: "Lab", start, end, allDay };
    expect(startTimeError(form)).toBe(startError);
    expect(timeRangeError(form)).toBe(endError);
    expect(isEventFormValid(form)).toBe(valid);
  });
});

describe("a month cell's pills", () => {
  const item = (id: number, start: number | null, done: boolean, type: CalendarItem["type"] = "session"): CalendarItem =>
    ({ type, id, date: "2026-10-14", start, end: null, title: `t${id}`, color: "", ref: null, done }) as CalendarItem;
  it.each([
    ["open items come before done ones, each in the day's order", [item(1, 480, true), item(2, 540, true), item(3, 600, false), item(4, 660, false)], [3, 4, 1, 2]],
    ["all open: the day's order", [item(1, null, false), item(2, 540, false)], [1, 2]],
    ["an item without a done mark reads its row's status", [{ ...item(1, 480, false), done: undefined, ref: { status: "done" } } as CalendarItem, item(2, 600, false)], [2, 1]],
  ])("%s", (_, items, ids) => {
    expect(monthCellOrder(items).map((i) => i.id)).toEqual(ids);
  });
});

describe("calendar items", () => {
  const colorOf = (id: number) => (id === 1 ? "#ff0000" : undefined);
  it("dates and times each source, in its course colour or its own", () => {
    const items = buildCalendarItems(
      {
        events: [
          { id: 1, courseId: 1, title: "Lecture", startAt: "2026-10-14T09:00", endAt: "2026-10-14T10:30", allDay: 0 } as CalendarEvent,
          { id: 2, courseId: null, title: "Trip", startAt: "2026-10-13T08:00", endAt: "2026-10-16T18:00", allDay: 1 } as CalendarEvent,
          { id: 3, courseId: null, title: "Talk", startAt: "2026-10-14T11:00", endAt: "2026-10-14", allDay: 0 } as CalendarEvent,
        ],
        assignments: [
          { id: 1, courseId: null, title: "Essay", dueDate: "2026-10-14", dueTime: null, status: "done" } as Assignment,
          { id: 2, courseId: null, title: "Undated", dueDate: null, dueTime: null, status: "todo" } as Assignment,
        ],
        sessions: [
          { id: 1, courseId: null, title: "Study", plannedDate: "2026-10-14", plannedStart: "18:00", plannedMinutes: null, status: "planned" } as StudySession,
          { id: 2, courseId: 1, title: "Logged", plannedDate: null, plannedStart: null, plannedMinutes: null, status: "done" } as StudySession,
          { id: 3, courseId: null, title: "Skipped", plannedDate: "2026-10-14", plannedStart: "19:00", plannedMinutes: 30, status: "skipped" } as StudySession,
        ],
      },
      colorOf,
    );
    expect(items.map((i: CalendarItem) => [i.type, i.id, i.date, i.start, i.end, i.color, i.done])).toEqual([
      ["event", 2, "2026-10-13", null, null, "var(--ink-3)", false],
      ["assignment", 1, "2026-10-14", null, null, "var(--caramel)", true],
      ["event", 1, "2026-10-14", 540, 630, "#ff0000", false],
      ["event", 3, "2026-10-14", 660, null, "var(--ink-3)", false],
      ["session", 1, "2026-10-14", 1080, 1110, "var(--accent)", false],
    ]);
  });
});

describe("moving an item", () => {
  it.each([
    ["a timed event to another day and time keeps its length", "2026-10-12T10:00", "2026-10-12T11:30", 0, "2026-10-15", t("14:15"), "2026-10-15T14:15", "2026-10-15T15:45"],
    ["a timed event to another day without a time keeps its times", "2026-10-12T10:00", "2026-10-12T11:30", 0, "2026-10-15", null, "2026-10-15T10:00", "2026-10-15T11:30"],
    ["an event without an end gets an hour at a drop time", "2026-10-12T10:00", null, 0, "2026-10-13", t("08:00"), "2026-10-13T08:00", "2026-10-13T09:00"],
    ["an all-day event on a time slot changes only its day", "2026-10-12", "2026-10-14", 1, "2026-10-19", t("08:00"), "2026-10-19", "2026-10-21"],
    ["a late drop carries the end into the next day", "2026-10-12T10:00", "2026-10-12T12:00", 0, "2026-10-13", t("23:00"), "2026-10-13T23:00", "2026-10-14T01:00"],
  ])("%s", (_, startAt, endAt, allDay, date, minutes, newStart, newEnd) => {
    expect(eventMove({ startAt, endAt, allDay }, date, minutes)).toEqual({ startAt: newStart, endAt: newEnd });
  });

  it.each([
    // item's day and start, the drop's day and time, whether anything changes
    ["2026-10-12", 600, "2026-10-12", UNTIMED, true],
    ["2026-10-12", null, "2026-10-12", UNTIMED, false],
    ["2026-10-12", null, "2026-10-13", UNTIMED, true],
    ["2026-10-12", 600, "2026-10-12", null, false],
    ["2026-10-12", 600, "2026-10-12", 600, false],
    ["2026-10-12", 600, "2026-10-12", 615, true],
    ["2026-10-12", null, "2026-10-12", 600, true],
  ] as const)("an item on %s at %s dropped on %s at %s changes: %s", (date, start, onDate, time, changes) => {
    const dropped: CalendarItem = { type: "assignment", id: 1, date, start, end: null, title: "x", color: "", ref: {} };
    expect(dropChanges(dropped, onDate, time)).toBe(changes);
  });

  describe("in the database", () => {
    let db: MemoryDatabase;
    beforeEach(async () => {
      db = await createMemoryDatabase();
      setDatabase(db);
      db.raw.exec(`INSERT INTO assignments (id, title, due_date, due_time, reminded_at) VALUES (1, 'Essay', '2026-10-12', '17:00', '2026-10-12T10:00:00Z');
        INSERT INTO study_sessions (id, title, planned_date, planned_start) VALUES (1, 'Block', '2026-10-12', '18:00');
        INSERT INTO events (id, title, start_at, end_at) VALUES (1, 'Lab', '2026-10-12T10:00', '2026-10-12T11:30')`);
    });
    afterEach(() => db.close());
    const row = (sql: string) => db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" })[0];
    const item = (type: CalendarItem["type"], ref: unknown = {}): CalendarItem => ({ type, id: 1, date: "2026-10-12", start: null, end: null, title: "x", color: "", ref });

    it.each([
      [null, { due_date: "2026-10-14", due_time: "17:00", reminded_at: null }, { planned_date: "2026-10-14", planned_start: "18:00" }],
      [t("09:15"), { due_date: "2026-10-14", due_time: "09:15", reminded_at: null }, { planned_date: "2026-10-14", planned_start: "09:15" }],
    ])("moves assignments and sessions (drop time %s)", async (minutes, assignment, session) => {
      await moveCalendarItem(item("assignment"), "2026-10-14", minutes);
      await moveCalendarItem(item("session"), "2026-10-14", minutes);
      expect(row("SELECT due_date, due_time, reminded_at FROM assignments")).toEqual(assignment);
      expect(row("SELECT planned_date, planned_start FROM study_sessions")).toEqual(session);
    });

    it("takes the time off an assignment and a session dropped on the all-day row", async () => {
      await moveCalendarItem(item("assignment"), "2026-10-12", UNTIMED);
      await moveCalendarItem(item("session"), "2026-10-13", UNTIMED);
      expect(row("SELECT due_date, due_time, reminded_at FROM assignments")).toEqual({ due_date: "2026-10-12", due_time: null, reminded_at: null });
      expect(row("SELECT planned_date, planned_start FROM study_sessions")).toEqual({ planned_date: "2026-10-13", planned_start: null });
    });

    it.each([
      ["a timed event becomes all-day on that day", { startAt: "2026-10-12T10:00", endAt: "2026-10-12T11:30", allDay: 0 }, { start_at: "2026-10-12", end_at: null, all_day: 1 }],
      ["an all-day event only changes its day", { startAt: "2026-10-12", endAt: "2026-10-13", allDay: 1 }, { start_at: "2026-10-14", end_at: "2026-10-15", all_day: 1 }],
    ])("on the all-day row, %s", async (what, ref, stored) => {
      const date = what.startsWith("a timed") ? "2026-10-12" : "2026-10-14";
      db.raw.exec({ sql: "UPDATE events SET start_at = ?, end_at = ?, all_day = ?", bind: [ref.startAt, ref.endAt, ref.allDay] });
      await moveCalendarItem(item("event", ref), date, UNTIMED);
      expect(row("SELECT start_at, end_at, all_day FROM events")).toEqual(stored);
    });

    it("moves an event", async () => {
      await moveCalendarItem(item("event", { startAt: "2026-10-12T10:00", endAt: "2026-10-12T11:30", allDay: 0 }), "2026-10-15", t("14:15"));
      expect(row("SELECT start_at, end_at FROM events")).toEqual({ start_at: "2026-10-15T14:15", end_at: "2026-10-15T15:45" });
    });
  });
});
