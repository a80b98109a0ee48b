import { describe, expect, it } from "vitest";
import { suggestStudyBlocks, SUGGESTION_HORIZON_DAYS, type SuggestionInput } from "./dailySuggestions";

// A Wednesday.
const TODAY = "2026-10-14";

function input(over: Partial<SuggestionInput> = {}): SuggestionInput {
  return {
    assignments: [{ id: 1, title: "Essay", courseId: 2, kind: "assignment", dueDate: "2026-11-30", priority: 1, estimatedMinutes: 1200, status: "todo" }],
    topics: [],
    sessions: [],
    availability: { minutesByWeekday: [60, 60, 60, 60, 60, 60, 60], startTime: "18:00", sessionMinutes: 50, breakMinutes: 10 },
    today: TODAY,
    nowMinutes: 9 * 60,
    ...over,
  };
}

describe("suggestStudyBlocks", () => {
  it("plans from today to the horizon's last day and no further, however far the deadline", () => {
    const blocks = suggestStudyBlocks(input());
    expect(SUGGESTION_HORIZON_DAYS).toBe(8);
    expect(blocks.map((b) => b.date)).toEqual([
      "2026-10-14", "2026-10-15", "2026-10-16", "2026-10-17", "2026-10-18",
      "2026-10-19", "2026-10-20", "2026-10-21", "2026-10-22",
    ]);
    expect(blocks[0]).toMatchObject({ start: "18:00", minutes: 50, title: "Essay", courseId: 2 });
  });

  it("starts today's block after the current time", () => {
    expect(suggestStudyBlocks(input({ nowMinutes: 19 * 60 }))[0]).toMatchObject({ date: TODAY, start: "19:15" });
  });

  it.each([
    // sessions → minutes left for the topic (its estimate is 60)
    ["a done session of the topic counts its actual minutes", [{ topicId: 7, status: "done", plannedMinutes: 30, actualMinutes: 45 }], 15],
    ["a session of nothing in particular counts for nothing", [{ status: "done", plannedMinutes: 30, actualMinutes: 45 }], 60],
    ["a skipped session counts for nothing", [{ topicId: 7, status: "skipped", plannedMinutes: 45, actualMinutes: null }], 60],
  ])("%s", (_, sessions, left) => {
    const blocks = suggestStudyBlocks(
      input({
        assignments: [],
        topics: [{ id: 7, courseId: 2, assignmentId: null, name: "Cells", difficulty: 3, confidence: 3, estimatedMinutes: 60 }],
        sessions,
      }),
    );
    expect(blocks.reduce((sum, b) => sum + b.minutes, 0)).toBe(left);
  });
});
