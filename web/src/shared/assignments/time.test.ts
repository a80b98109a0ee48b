import { describe, expect, it } from "vitest";
import { dateFormats } from "../../lib/dates";
import { assignmentGroup, dueLabel, timeUntil } from "./time";

// 2026-10-14 09:00 local time, a Wednesday.
const NOW = new Date(2026, 9, 14, 9, 0);

describe("timeUntil", () => {
  it.each([
    ["2026-10-14T09:00", "now"],
    ["2026-10-14T08:00", "now"],
    ["2026-10-14T09:00:20", "now"],
    ["2026-10-14T09:01", "in 1 min"],
    ["2026-10-14T09:59", "in 59 min"],
    ["2026-10-14T10:00", "in 1 h"],
    ["2026-10-14T12:29", "in 3 h"],
    ["2026-10-15T04:29", "in 19 h"],
    ["2026-10-15T05:00", "tomorrow"],
    ["2026-10-15T23:59", "tomorrow"],
    ["2026-10-16T00:00", "in 2 days"],
    ["2026-10-20T23:00", "in 6 days"],
    ["2026-10-21T00:00", dateFormats.short("2026-10-21")],
    ["2026-10-16", "in 2 days"],
    ["not a time", ""],
    ["", ""],
  ])("%s is %j", (time, expected) => {
    expect(timeUntil(time, NOW)).toBe(expected);
  });

  it("keeps hours for a time later today that is 20 hours or more away", () => {
    const earlyMorning = new Date(2026, 9, 14, 0, 10);
    expect(timeUntil("2026-10-14T20:30", earlyMorning)).toBe("in 20 h");
    expect(timeUntil("2026-10-14T23:50", earlyMorning.getTime())).toBe("in 24 h");
    expect(timeUntil("2026-10-15T00:20", earlyMorning)).toBe("tomorrow");
  });
});

describe("dueLabel", () => {
  const today = "2026-10-14";
  it.each([
    [{ dueDate: null }, "No due date", null],
    [{ dueDate: "2026-10-14" }, "Today", "soon"],
    [{ dueDate: "2026-10-14", dueTime: "17:00" }, `Today, ${dateFormats.time("17:00")}`, "soon"],
    [{ dueDate: "2026-10-15" }, "Tomorrow", "soon"],
    [{ dueDate: "2026-10-16" }, dateFormats.weekday("2026-10-16"), "soon"],
    [{ dueDate: "2026-10-17" }, dateFormats.weekday("2026-10-17"), null],
    [{ dueDate: "2026-10-21" }, dateFormats.short("2026-10-21"), null],
    [{ dueDate: "2026-10-13" }, `Overdue, was due ${dateFormats.short("2026-10-13")}`, "overdue"],
    [{ dueDate: "2026-10-13", dueTime: "09:00" }, `Overdue, was due ${dateFormats.short("2026-10-13")}`, "overdue"],
    [{ dueDate: "2026-10-13", status: "done" }, "Yesterday", null],
    [{ dueDate: "2026-10-14", status: "done" }, "Today", null],
    [{ dueDate: "2026-10-10", status: "in_progress" }, `Overdue, was due ${dateFormats.short("2026-10-10")}`, "overdue"],
  ])("%j", (assignment, text, tone) => {
    expect(dueLabel(assignment, today)).toEqual({ text, tone });
  });
});

describe("assignmentGroup", () => {
  // Sunday 2026-10-18 ends the week that began on Monday 2026-10-12.
  it.each([
    ["2026-10-18", "2026-10-19", "todo", "Tomorrow"],
    ["2026-10-18", "2026-10-20", "todo", "Next week"],
    ["2026-10-18", "2026-10-25", "todo", "Next week"],
    ["2026-10-18", "2026-10-26", "todo", "Later"],
    ["2026-10-18", "2026-10-18", "todo", "Today"],
    ["2026-10-18", "2026-10-17", "todo", "Overdue"],
    ["2026-10-18", "2026-10-17", "done", "Earlier"],
    ["2026-10-14", "2026-10-16", "todo", "Later this week"],
    ["2026-10-14", "2026-10-18", "in_progress", "Later this week"],
    ["2026-10-14", "2026-10-19", "todo", "Next week"],
    ["2026-10-14", "2026-10-25", "todo", "Next week"],
    ["2026-10-14", "2026-10-26", "todo", "Later"],
    ["2026-10-14", "2026-10-15", "done", "Tomorrow"],
    ["2026-10-14", "2026-10-14", "done", "Today"],
    ["2026-10-17", "2026-10-18", "todo", "Tomorrow"],
    ["2026-10-17", "2026-10-19", "todo", "Next week"],
    ["2026-12-31", "2027-01-03", "todo", "Later this week"],
    ["2026-12-31", "2027-01-04", "todo", "Next week"],
  ])("today %s, due %s (%s): %s", (today, dueDate, status, group) => {
    expect(assignmentGroup({ dueDate, status }, today)).toBe(group);
  });

  it("puts undated work last, done or not", () => {
    expect(assignmentGroup({ dueDate: null, status: "todo" }, "2026-10-14")).toBe("No due date");
    expect(assignmentGroup({ status: "done" }, "2026-10-14")).toBe("No due date");
  });
});
