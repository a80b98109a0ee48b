import { describe, expect, it } from "vitest";
import { bucketSessions, deadlineFacts, insightsRange, quizPercent, rangeDays, sessionDay, type LoggedSession } from "./insightsRange";

const TODAY = "2026-10-14"; // Wednesday; its week starts on Monday 2026-10-12

describe("insightsRange", () => {
  it.each([
    [12 as const, "2026-07-27", 12, 84],
    [4 as const, "2026-09-21", 4, 28],
  ])("%i weeks start on %s", (weeks, first, bars, days) => {
    const r = insightsRange(TODAY, weeks);
    expect(r.first).toBe(first);
    expect(r.last).toBe(TODAY);
    expect(r.mondays).toHaveLength(bars);
    expect(r.mondays.at(-1)).toBe("2026-10-12");
    expect(rangeDays(r)).toHaveLength(days);
    expect(rangeDays(r).at(-1)).toBe(TODAY);
  });

  it("a range starting on a Monday ends on it", () => {
    expect(insightsRange("2026-10-12", 4).first).toBe("2026-09-21");
  });
});

const s = (over: Partial<LoggedSession>): LoggedSession => ({ courseId: 1, status: "done", actualMinutes: 30, plannedDate: TODAY, completedAt: null, ...over });

describe("bucketSessions", () => {
  it("counts only done sessions with minutes, on their day, per week, course and day", () => {
    const range = insightsRange(TODAY, 4);
    const b = bucketSessions(
      [
        s({}),
        s({ courseId: 2, actualMinutes: 45, plannedDate: "2026-10-05" }),
        s({ courseId: null, actualMinutes: 15, plannedDate: "2026-09-21" }),
        s({ status: "planned", actualMinutes: null }),
        s({ status: "skipped" }),
        s({ actualMinutes: 0 }),
        s({ plannedDate: "2026-09-20" }),
        s({ plannedDate: "2026-09-17", actualMinutes: 5 }),
        s({ plannedDate: "2026-09-16", actualMinutes: 5 }),
        s({ plannedDate: "2026-10-15" }),
        s({ plannedDate: null, completedAt: new Date(2026, 9, 13, 23, 30).toISOString(), actualMinutes: 10 }),
      ],
      range,
    );
    expect(b.total).toBe(100);
    expect(Object.fromEntries(b.byCourse)).toEqual({ 1: 40, 2: 45, none: 15 });
    // The 28 squares ending today start on Thursday 2026-09-17, before the first Monday.
    expect(Object.fromEntries(b.byDay)).toEqual({ "2026-10-14": 30, "2026-10-13": 10, "2026-10-05": 45, "2026-09-21": 15, "2026-09-20": 30, "2026-09-17": 5 });
    expect([...b.byWeek.keys()]).toEqual(range.mondays);
    expect(Object.fromEntries(b.byWeek.get("2026-10-12")!)).toEqual({ 1: 40 });
    expect(Object.fromEntries(b.byWeek.get("2026-09-21")!)).toEqual({ none: 15 });
    expect(b.byWeek.get("2026-09-28")!.size).toBe(0);
  });

  it.each<[string, Partial<LoggedSession>, string]>([
    ["planned date first", { plannedDate: "2026-10-01", completedAt: "2026-10-03T10:00:00Z" }, "2026-10-01"],
    ["else the local completion date", { plannedDate: null, completedAt: new Date(2026, 9, 3, 23, 50).toISOString() }, "2026-10-03"],
    ["else today", { plannedDate: null, completedAt: null }, TODAY],
  ])("sessionDay: %s", (_name, over, day) => {
    expect(sessionDay(s(over), TODAY)).toBe(day);
  });
});

describe("deadlineFacts", () => {
  it("takes assignments due from the first day to today", () => {
    const range = insightsRange(TODAY, 4);
    const a = (dueDate: string | null, status = "todo") => ({ dueDate, status });
    expect(deadlineFacts([a("2026-09-21", "done"), a(TODAY), a("2026-10-01", "done"), a("2026-09-20", "done"), a("2026-10-15"), a(null)], range)).toEqual({
      due: 3,
      completed: 2,
      open: 1,
      rate: 67,
    });
    expect(deadlineFacts([], range).rate).toBeNull();
  });
});

describe("quizPercent", () => {
  it.each([
    [8, 10, 80],
    [0, 0, 0],
    [3, 0, 300],
  ])("%i of %i = %i %%", (score, total, percent) => {
    expect(quizPercent(score, total)).toBe(percent);
  });
});
