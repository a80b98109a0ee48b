import { describe, expect, it } from "vitest";
import { quickParse, resolveMonthDay, type QuickAddCourse } from "./quickParse";

const TODAY = "2026-10-14"; // a Wednesday
const COURSES: QuickAddCourse[] = [
  { id: 1, code: "BIOL 186" },
  { id: 2, code: "MATH 100" },
  { id: 3, code: "MATH 1000" },
];
const CODE: Record<number, string> = { 1: "BIOL 186", 2: "MATH 100", 3: "MATH 1000" };

describe("quickParse examples", () => {
  it.each([
    ["Lab report BIOL 186 due fri 5pm", "Lab report", "BIOL 186", "2026-10-16", "17:00", "lab", 1],
    ["Problem set 4 for math100 due tomorrow at 9:30am !high", "Problem set 4", "MATH 100", "2026-10-15", "09:30", "assignment", 2],
    ["Midterm MATH 100 oct 30 14:00 !!!", "Midterm", "MATH 100", "2026-10-30", "14:00", "exam", 3],
    ["Lab MATH 1000 wednesday", "Lab", "MATH 1000", "2026-10-21", null, "lab", 1],
    ["Read chapter 5 next mon", "Read chapter 5", null, "2026-10-26", null, "reading", 1],
    ["Essay draft due 1/15", "Essay draft", null, "2027-01-15", null, "assignment", 1],
    ["Project proposal aug 20", "Project proposal", null, "2026-08-20", null, "project", 1],
    ["Essay due 2/30", "Essay", null, null, null, "assignment", 1],
    ["Group meeting wed 25pm", "Group meeting 25pm", null, "2026-10-21", null, "assignment", 1],
    ["Study 12am", "Study", null, null, "00:00", "assignment", 1],
    ["Essay !!!!", "Essay", null, null, null, "assignment", 1],
  ])("%s", (input, title, code, dueDate, dueTime, kind, priority) => {
    const parsed = quickParse(input, COURSES, TODAY);
    expect({ ...parsed, courseId: parsed.courseId === null ? null : CODE[parsed.courseId] }).toEqual({
      title,
      courseId: code,
      dueDate,
      dueTime,
      kind,
      priority,
    });
  });
});

describe("quickParse courses", () => {
  it("tries longer codes first whatever the list order", () => {
    const courses = [
      { id: 10, code: "BIO" },
      { id: 11, code: "BIO 2" },
    ];
    expect(quickParse("Notes BIO 2 fri", courses, TODAY)).toMatchObject({ courseId: 11, title: "Notes" });
    expect(quickParse("Notes BIO fri", courses, TODAY)).toMatchObject({ courseId: 10, title: "Notes" });
  });

  it.each([
    ["Quiz biol186", 1, "Quiz"],
    ["Quiz BIOL   186", 1, "Quiz"],
    ["Quiz for BIOL 186", 1, "Quiz"],
    ["Quiz BIOL 1860", null, "Quiz BIOL 1860"],
    ["Quiz xBIOL 186", null, "Quiz xBIOL 186"],
    ["Quiz MATH 100 and MATH 1000", 3, "Quiz MATH 100 and"],
  ])("%s", (input, courseId, title) => {
    expect(quickParse(input, COURSES, TODAY)).toMatchObject({ courseId, title });
  });

  it("skips blank codes and takes punctuation in a code literally", () => {
    const courses = [
      { id: 1, code: "  " },
      { id: 2, code: null },
      { id: 3, code: "C++ (1)" },
    ];
    expect(quickParse("Read c++ (1) today", courses, TODAY)).toMatchObject({ courseId: 3, title: "Read" });
    expect(quickParse("Read c+ (1) today", courses, TODAY)).toMatchObject({ courseId: null });
  });
});

describe("quickParse priority", () => {
  it.each([
    ["Essay !urgent", 3, "Essay"],
    ["Essay !URGENT", 3, "Essay"],
    ["Essay !!!", 3, "Essay"],
    ["Essay !high", 2, "Essay"],
    ["Essay !!", 2, "Essay"],
    ["Essay !!! !high", 3, "Essay"],
    ["Essay !!!!!", 1, "Essay"],
    ["Essay!! now", 1, "Essay!! now"],
    ["Essay !highest", 1, "Essay !highest"],
    ["Essay !", 1, "Essay !"],
  ])("%s", (input, priority, title) => {
    expect(quickParse(input, [], TODAY)).toMatchObject({ priority, title });
  });
});

describe("quickParse time", () => {
  it.each([
    ["Call 5pm", "17:00", "Call"],
    ["Call at 5 PM", "17:00", "Call"],
    ["Call 12pm", "12:00", "Call"],
    ["Call 12:45am", "00:45", "Call"],
    ["Call 11:59pm", "23:59", "Call"],
    ["Call 9:75am", null, "Call 9:75am"],
    // an am/pm time that cannot be formed stops the 24-hour search too
    ["Call 25pm 10:00", null, "Call 25pm 10:00"],
    ["Call at 7:05", "07:05", "Call"],
    ["Call 23:59", "23:59", "Call"],
    ["Call 24:00", null, "Call 24:00"],
    ["Call 9:5", null, "Call 9:5"],
    ["Call AT 7:05", "07:05", "Call AT"],
    ["Call 5pm.", null, "Call 5pm."],
  ])("%s", (input, dueTime, title) => {
    expect(quickParse(input, [], TODAY)).toMatchObject({ dueTime, title });
  });

  it("prefers an am/pm time over an earlier 24-hour one", () => {
    expect(quickParse("Shift 10:00 to 3pm", [], TODAY)).toMatchObject({ dueTime: "15:00", title: "Shift 10:00 to" });
  });
});

describe("quickParse dates", () => {
  it.each([
    ["Essay today", "2026-10-14", "Essay"],
    ["Essay due today", "2026-10-14", "Essay"],
    ["Essay tomorrow", "2026-10-15", "Essay"],
    ["Essay due tmrw", "2026-10-15", "Essay"],
    ["Essay tmr", "2026-10-15", "Essay"],
    ["Essay next week", "2026-10-21", "Essay"],
    ["Essay due next week", "2026-10-21", "Essay"],
    ["Essay wed", "2026-10-21", "Essay"],
    ["Essay wednesday", "2026-10-21", "Essay"],
    ["Essay next wed", "2026-10-28", "Essay"],
    ["Essay due on Thurs", "2026-10-15", "Essay"],
    ["Essay tues", "2026-10-20", "Essay"],
    ["Essay sun", "2026-10-18", "Essay"],
    ["Essay on oct 30th", "2026-10-30", "Essay"],
    ["Essay Sept. 3", "2026-09-03", "Essay"],
    ["Essay aug. 1st", "2027-08-01", "Essay"],
    ["Essay aug 20", "2026-08-20", "Essay"],
    ["Essay aug 10", "2027-08-10", "Essay"],
    ["Essay feb 29", null, "Essay"],
    ["Essay sep 31", null, "Essay"],
    ["Essay oct 32", null, "Essay"],
    ["Essay 12/1", "2026-12-01", "Essay"],
    ["Essay on 13/1", null, "Essay"],
    ["Essay due 2026-11-02", "2026-11-02", "Essay"],
    ["Essay 2026-02-30", null, "Essay 2026-02-30"],
    ["Essay due", null, "Essay"],
    ["Due diligence memo", null, "Due diligence memo"],
  ])("%s", (input, dueDate, title) => {
    expect(quickParse(input, [], TODAY)).toMatchObject({ dueDate, title });
  });

  it("takes the first rule that gives a date and leaves later date words in the title", () => {
    expect(quickParse("Essay fri today", [], TODAY)).toMatchObject({ dueDate: "2026-10-14", title: "Essay fri" });
    expect(quickParse("Essay 11/20 2026-12-01", [], TODAY)).toMatchObject({
      dueDate: "2026-11-20",
      title: "Essay 2026-12-01",
    });
  });

  it("lets the numeric and ISO rules run after a month-day that names no real day", () => {
    expect(quickParse("Essay feb 30 11/20", [], TODAY)).toMatchObject({ dueDate: "2026-11-20", title: "Essay" });
    expect(quickParse("Essay 2/30 2026-12-01", [], TODAY)).toMatchObject({ dueDate: "2026-12-01", title: "Essay" });
  });

  it("gives feb 29 only in a leap year", () => {
    expect(quickParse("Essay feb 29", [], "2027-10-14")).toMatchObject({ dueDate: "2028-02-29", title: "Essay" });
    expect(quickParse("Essay feb 29", [], "2028-01-10")).toMatchObject({ dueDate: "2028-02-29" });
  });
});

describe("quickParse kind and title", () => {
  it.each([
    ["Final exam review", "exam"],
    ["Chem midterm", "exam"],
    ["Pop QUIZ", "quiz"],
    ["Labs", "assignment"],
    ["Reading response", "reading"],
    ["Chapter 3", "reading"],
    ["Group project", "project"],
    ["Lab quiz", "quiz"],
    ["Exam project", "exam"],
  ])("%s is %s", (input, kind) => {
    expect(quickParse(input, [], TODAY).kind).toBe(kind);
  });

  it.each(["", "   ", "!high today", "due tomorrow"])("%j leaves an empty title", (input) => {
    expect(quickParse(input, COURSES, TODAY).title).toBe("");
  });

  it("collapses whitespace and keeps unrecognised words", () => {
    expect(quickParse("  Write   the\tintro  ", [], TODAY)).toMatchObject({
      title: "Write the intro",
      courseId: null,
      dueDate: null,
      dueTime: null,
      kind: "assignment",
      priority: 1,
    });
  });
});

describe("resolveMonthDay", () => {
  it.each([
    [10, 30, "2026-10-30"],
    [8, 15, "2026-08-15"],
    [8, 14, "2027-08-14"],
    [0, 5, null],
    [13, 5, null],
    [5, 0, null],
    [5, 32, null],
    [2, 29, null],
    [4, 31, null],
  ])("%i/%i", (month, day, expected) => {
    expect(resolveMonthDay(TODAY, month, day)).toBe(expected);
  });
});
