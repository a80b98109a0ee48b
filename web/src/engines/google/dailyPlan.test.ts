import { describe, expect, it } from "vitest";
import { dailyPlanText } from "./dailyPlan";
import { assignment, model, session, TODAY } from "./modelFixture";

const label = (id: number | null) => (id === 1 ? "BIO" : null);

describe("dailyPlanText", () => {
  it("writes every section in order, each followed by an empty line", () => {
    const m = model({
      assignments: [
        assignment({ id: 1, title: "Old essay", courseId: null, dueDate: "2026-10-10" }),
        assignment({ id: 2, title: "Worksheet", dueTime: "14:00" }),
        assignment({ id: 3, title: "Reading log", courseId: null }),
        assignment({ id: 4, title: "Lab 3", dueDate: "2026-10-15" }),
        assignment({ id: 5, title: "Essay", dueDate: "2026-10-17" }),
        assignment({ id: 6, title: "Midterm", kind: "exam", dueDate: "2026-10-20" }),
        assignment({ id: 7, title: "Done already", status: "done" }),
        assignment({ id: 8, title: "Undated", dueDate: null }),
      ],
      sessions: [
        session({ id: 1, title: "Untimed", plannedStart: null, plannedMinutes: null }),
        session({ id: 2, title: "Evening", plannedStart: "18:00" }),
        session({ id: 3, title: "Morning", plannedStart: "07:15", courseId: null, plannedMinutes: 30 }),
        session({ id: 4, title: "Skipped", status: "skipped" }),
      ],
    });
    expect(dailyPlanText(m, TODAY, label).split("\n")).toEqual([
      "Catch up first:",
      "• Old essay (was due 2026-10-10)",
      "",
      "Due today:",
      "• BIO Worksheet at 14:00",
      "• Reading log",
      "",
      "Study blocks you planned:",
      "• 07:15 Morning (30 min)",
      "• 18:00 BIO Evening (50 min)",
      "• BIO Untimed (45 min)",
      "",
      "Coming up in the next 3 days:",
      "• BIO Lab 3 – tomorrow",
      "• BIO Essay – in 3 days",
      "",
      "Exams ahead:",
      "• BIO Midterm in 6 days",
      "",
      "Open Quillbee to adjust your plan.",
    ]);
  });

  it("shows catching up only on today's plan, and counts the other sections from the plan's own day", () => {
    const m = model({
      assignments: [
        assignment({ id: 1, title: "Old essay", dueDate: "2026-10-10" }),
        assignment({ id: 2, title: "Lab 3", dueDate: "2026-10-16" }),
      ],
    });
    expect(dailyPlanText(m, "2026-10-15", label).split("\n")).toEqual([
      "Coming up in the next 3 days:",
      "• BIO Lab 3 – tomorrow",
      "",
      "Open Quillbee to adjust your plan.",
    ]);
  });

  it("keeps to the limits: 4 to catch up, 5 coming up, 3 exams, 4 suggestions", () => {
    const many = (n: number, make: (i: number) => Parameters<typeof assignment>[0]) => Array.from({ length: n }, (_, i) => assignment({ id: 100 + i, ...make(i) }));
    const m = model({
      assignments: [
        ...many(6, (i) => ({ title: `Late ${i}`, dueDate: `2026-10-0${i + 1}` })),
        ...many(7, (i) => ({ title: `Soon ${i}`, dueDate: "2026-10-16" })),
        ...many(5, (i) => ({ title: `Quiz ${i}`, kind: "quiz", dueDate: `2026-10-2${i}` })),
      ],
      suggestions: Array.from({ length: 6 }, (_, i) => ({ date: TODAY, start: `1${i}:00`, minutes: 50, title: `Block ${i}`, courseId: 1 })),
    });
    const text = dailyPlanText(m, TODAY, label);
    expect(text.match(/^• BIO Late/gm)).toHaveLength(4);
    expect(text.match(/^• BIO Soon/gm)).toHaveLength(5);
    expect(text.match(/^• BIO Quiz \d in/gm)).toHaveLength(3);
    expect(text).toContain("Suggested study:\n• 10:00 BIO Block 0 (50 min)\n• 11:00 BIO Block 1 (50 min)\n• 12:00 BIO Block 2 (50 min)\n• 13:00 BIO Block 3 (50 min)\n\n");
    expect(text.split("\n").slice(0, 5)).toEqual(["Catch up first:", "• BIO Late 0 (was due 2026-10-01)", "• BIO Late 1 (was due 2026-10-02)", "• BIO Late 2 (was due 2026-10-03)", "• BIO Late 3 (was due 2026-10-04)"]);
  });

  it("suggests only when nothing is planned that day, and only that day's blocks", () => {
    const suggestions = [
      { date: TODAY, start: "18:00", minutes: 50, title: "Prepare: Midterm", courseId: 1 },
      { date: "2026-10-15", start: "18:00", minutes: 25, title: "Other day", courseId: null },
    ];
    expect(dailyPlanText(model({ suggestions }), TODAY, label)).toBe("Suggested study:\n• 18:00 BIO Prepare: Midterm (50 min)\n\nOpen Quillbee to adjust your plan.");
    expect(dailyPlanText(model({ suggestions, sessions: [session()] }), TODAY, label)).not.toContain("Suggested");
  });

  it("says so on an empty day", () => {
    expect(dailyPlanText(model(), TODAY, label)).toBe(
      "Nothing due and nothing planned. A good day to get ahead, review flashcards, or rest. 🐶\n\nOpen Quillbee to adjust your plan.",
    );
  });
});
