import { describe, expect, it } from "vitest";
import { companionLine, greeting, pageTitle, type DayFacts } from "./greeting";

describe("greeting", () => {
  it.each([
    [0, "Good evening"],
    [4, "Good evening"],
    [5, "Good morning"],
    [11, "Good morning"],
    [12, "Good afternoon"],
    [17, "Good afternoon"],
    [18, "Good evening"],
    [23, "Good evening"],
  ])("at %i h: %s", (hour, text) => {
    expect(greeting(hour)).toBe(text);
  });

  it("04:59 is still evening and 05:00 is morning", () => {
    expect(greeting(new Date(2026, 9, 14, 4, 59).getHours())).toBe("Good evening");
    expect(greeting(new Date(2026, 9, 14, 5, 0).getHours())).toBe("Good morning");
  });

  it.each([
    ["  Ada ", "Good morning, Ada"],
    ["   ", "Good morning"],
  ])("title with name %j", (name, title) => {
    expect(pageTitle(9, name)).toBe(title);
  });
});

const day: DayFacts = { activeCourses: 2, studiedToday: 0, dueToday: [], overdue: 0, stillPlanned: 0, upcoming: 0 };

describe("companionLine", () => {
  it.each<[string, Partial<DayFacts>, string, string]>([
    ["no course beats everything", { activeCourses: 0, studiedToday: 90, dueToday: ["Essay"] }, "rest", "Add your courses and I’ll help you keep track of what matters each day."],
    ["30 min studied", { studiedToday: 30, dueToday: ["Essay"] }, "happy", "30 min of study today. That’s real progress."],
    ["90 min studied", { studiedToday: 90 }, "happy", "1 h 30 min of study today. That’s real progress."],
    ["29 min is not yet progress", { studiedToday: 29, dueToday: ["Essay"] }, "study", "“Essay” is due today."],
    ["several due today", { dueToday: ["A", "B", "C"], overdue: 4 }, "study", "3 things are due today — one at a time."],
    ["one overdue", { overdue: 1, stillPlanned: 2 }, "idle", "One item is past its date. Worth a quick look when you have a moment."],
    ["several overdue", { overdue: 5 }, "idle", "5 items are past their dates. Pick the easiest one first."],
    ["one block", { stillPlanned: 1, upcoming: 3 }, "study", "You have one study block planned today."],
    ["two blocks", { stillPlanned: 2 }, "study", "You have 2 study blocks planned today."],
    ["nothing upcoming", {}, "rest", "Nothing due this week. A short review now keeps things fresh later."],
    ["one upcoming", { upcoming: 1 }, "idle", "1 thing is due in the next seven days."],
    ["four upcoming", { upcoming: 4 }, "idle", "4 things are due in the next seven days."],
  ])("%s", (_name, facts, mood, text) => {
    expect(companionLine({ ...day, ...facts })).toEqual({ mood, text });
  });
});
