import { describe, expect, it } from "vitest";
import { timeToMinutes } from "../../lib/dates";
import {
  bookedMinutesOf,
  buildPlanTargets,
  schedulePlan,
  targetDeadline,
  topicEstimate,
  type Availability,
  type PlannerAssignment,
  type PlannerSession,
  type PlannerTopic,
  type PlanTarget,
} from "./plannerEngine";
import { earlierSuggestions, proposePlan, type ProposalSession } from "./proposal";

// A Wednesday.
const TODAY = "2026-10-14";

const every = (minutes: number): number[] => Array.from({ length: 7 }, () => minutes);
const avail = (extra: Partial<Availability> = {}): Availability => ({
  minutesByWeekday: every(120),
  startTime: "18:00",
  sessionMinutes: 50,
  breakMinutes: 10,
  ...extra,
});

function target(key: string, minutesNeeded: number, dueDate: string, extra: Partial<PlanTarget> = {}): PlanTarget {
  return { key, title: key, courseId: null, kind: "assignment", dueDate, minutesNeeded, priority: 0, topicId: null, assignmentId: null, ...extra };
}

function asg(id: number, kind: string, dueDate: string | null, extra: Partial<PlannerAssignment> = {}): PlannerAssignment {
  return { id, title: `A${id}`, courseId: 1, kind, dueDate, priority: 1, estimatedMinutes: null, status: "todo", ...extra };
}

function topic(id: number, assignmentId: number | null, extra: Partial<PlannerTopic> = {}): PlannerTopic {
  return { id, courseId: 1, assignmentId, name: `T${id}`, difficulty: 3, confidence: 3, estimatedMinutes: 60, ...extra };
}

function session(extra: Partial<PlannerSession>): PlannerSession {
  return { topicId: null, assignmentId: null, status: "planned", plannedMinutes: null, actualMinutes: null, ...extra };
}

const blocks = (r: ReturnType<typeof schedulePlan>) => r.sessions.map((b) => [b.targetKey, b.date, b.start, b.minutes]);

describe("topicEstimate", () => {
  it.each([
    // minutes, difficulty, confidence → estimate
    [60, 5, 1, 110],
    [60, 3, 3, 60],
    [60, 1, 5, 25],
    // 57.5 rounds half up to 60
    [50, 4, 3, 60],
    // 62.1 to the nearest five
    [45, 4, 2, 60],
    // never below 15
    [10, 3, 3, 15],
    [20, 1, 5, 15],
  ])("%i min, difficulty %i, confidence %i → %i", (estimatedMinutes, difficulty, confidence, expected) => {
    expect(topicEstimate({ estimatedMinutes, difficulty, confidence })).toBe(expected);
  });
});

describe("targetDeadline", () => {
  it("ends exam prep the day before and other work on its due date", () => {
    expect(targetDeadline({ kind: "exam", dueDate: "2026-10-20" })).toBe("2026-10-19");
    expect(targetDeadline({ kind: "assignment", dueDate: "2026-10-20" })).toBe("2026-10-20");
    expect(targetDeadline({ kind: "review", dueDate: "2026-10-20" })).toBe("2026-10-20");
  });
});

describe("buildPlanTargets", () => {
  it("takes each kind's default minutes and skips tasks, done, undated and past work", () => {
    const list = [
      asg(1, "exam", "2026-10-30"),
      asg(2, "quiz", "2026-10-20"),
      asg(3, "reading", "2026-10-18"),
      asg(4, "essay", "2026-10-18", { estimatedMinutes: 120, priority: 2 }),
      asg(5, "assignment", "2026-10-18"),
      asg(6, "task", "2026-10-18"),
      asg(7, "assignment", "2026-10-18", { status: "done" }),
      asg(8, "assignment", null),
      asg(9, "assignment", "2026-10-13"),
    ];
    const targets = buildPlanTargets(list, [], [], TODAY);
    expect(targets.map((t) => [t.key, t.title, t.kind, t.minutesNeeded, t.priority])).toEqual([
      ["assignment-1", "Prepare: A1", "exam", 240, 1],
      ["assignment-2", "Prepare: A2", "exam", 90, 1],
      ["assignment-3", "A3", "assignment", 45, 1],
      ["assignment-4", "A4", "assignment", 120, 2],
      ["assignment-5", "A5", "assignment", 90, 1],
    ]);
  });

  it("plans an exam with topics through its topics only, and review topics without a deadline", () => {
    const targets = buildPlanTargets([asg(1, "exam", "2026-10-30", { priority: 2 })], [topic(1, 1, { difficulty: 5, confidence: 1 }), topic(2, null)], [], TODAY);
    expect(targets).toEqual([
      { key: "topic-1", title: "T1", courseId: 1, kind: "exam", dueDate: "2026-10-30", minutesNeeded: 110, priority: 2, topicId: 1, assignmentId: 1 },
      { key: "topic-2", title: "T2", courseId: 1, kind: "review", dueDate: "9999-12-31", minutesNeeded: 60, priority: 0, topicId: 2, assignmentId: null },
    ]);
  });

  it("skips a topic whose exam is done, and the exam with it", () => {
    expect(buildPlanTargets([asg(1, "exam", "2026-10-30", { status: "done" })], [topic(1, 1)], [], TODAY)).toEqual([]);
  });

  it.each([
    // The Planner page passes only the open assignments: a done exam is simply not among them.
    ["a topic of an exam left out of the rows given (done or deleted)", [], [topic(1, 1)], []],
    ["a topic of an open exam", [asg(1, "exam", "2026-10-30")], [topic(1, 1)], ["topic-1:exam"]],
    ["a topic of no exam", [], [topic(2, null)], ["topic-2:review"]],
  ])("%s", (_what, assignments, topics, expected) => {
    expect(buildPlanTargets(assignments, topics, [], TODAY).map((t) => `${t.key}:${t.kind}`)).toEqual(expected);
  });

  it("subtracts planned and studied minutes, never skipped ones, and drops what is under 15", () => {
    const sessions = [
      session({ assignmentId: 5, plannedMinutes: 30 }),
      session({ assignmentId: 5, status: "done", actualMinutes: 20, plannedMinutes: 50 }),
      session({ assignmentId: 5, status: "skipped", plannedMinutes: 50 }),
      // belongs to a topic, so not to the assignment's own target
      session({ assignmentId: 5, topicId: 9, plannedMinutes: 50 }),
      session({ topicId: 2, plannedMinutes: 50 }),
    ];
    const targets = buildPlanTargets([asg(5, "assignment", "2026-10-18")], [topic(2, null)], sessions, TODAY);
    // topic 2: 60 − 50 = 10, below 15
    expect(targets.map((t) => [t.key, t.minutesNeeded])).toEqual([["assignment-5", 40]]);
  });
});

describe("schedulePlan", () => {
  const plan = (targets: PlanTarget[], extra: Partial<Parameters<typeof schedulePlan>[0]> = {}) =>
    schedulePlan({ targets, availability: avail(), today: TODAY, ...extra });

  it.each([
    ["a block of the session length fills the day", 50, every(60), [["t", TODAY, "18:00", 50]]],
    ["a rest under 15 that fits widens the block", 60, every(120), [["t", TODAY, "18:00", 60]]],
    ["a need over the session length splits with a break", 100, every(120), [["t", TODAY, "18:00", 50], ["t", TODAY, "19:00", 50]]],
    ["a day of 14 minutes or less gets nothing", 50, every(14), []],
  ])("%s", (_, need, minutesByWeekday, expected) => {
    expect(blocks(plan([target("t", need, TODAY)], { availability: avail({ minutesByWeekday }) }))).toEqual(expected);
  });

  it("splits across days and schedules a short remainder on a later day", () => {
    const r = plan([target("t", 30, "2026-10-15")], { availability: avail({ minutesByWeekday: every(20) }) });
    expect(blocks(r)).toEqual([
      ["t", TODAY, "18:00", 20],
      ["t", "2026-10-15", "18:00", 10],
    ]);
    expect(r.shortfalls).toEqual([]);
  });

  it("starts after booked time and a break", () => {
    const r = plan([target("t", 50, TODAY)], { bookedMinutes: { [TODAY]: 60 }, availability: avail({ minutesByWeekday: every(120) }) });
    expect(blocks(r)).toEqual([["t", TODAY, "19:10", 50]]);
  });

  it("mixes subjects within a day before repeating one", () => {
    const r = plan([target("a", 100, "2026-10-15"), target("b", 100, "2026-10-15")], { availability: avail({ minutesByWeekday: every(180) }) });
    expect(r.sessions.filter((b) => b.date === TODAY).map((b) => b.targetKey)).toEqual(["a", "b", "a"]);
  });

  it("starts a late today at the next quarter hour and ends it at 23:30", () => {
    const r = plan([target("t", 200, "2026-10-15")], { nowMinutes: timeToMinutes("22:50"), availability: avail({ minutesByWeekday: every(240) }) });
    expect(r.sessions.filter((b) => b.date === TODAY).map((b) => [b.start, b.minutes])).toEqual([["23:00", 30]]);
  });

  it("ends every day at 23:30, not only today", () => {
    const r = plan([target("t", 600, "2026-10-18")], { nowMinutes: 600, availability: avail({ startTime: "22:30", minutesByWeekday: every(240) }) });
    const days = new Set(r.sessions.map((b) => b.date));
    expect(days.size).toBe(5);
    for (const b of r.sessions) expect(timeToMinutes(b.start) + b.minutes).toBeLessThanOrEqual(1410);
    expect(r.sessions.map((b) => b.start)).not.toContain("23:59");
    // 60 minutes a day from 22:30: a 50-minute block, then the day is over
    expect(r.sessions.map((b) => b.minutes)).toEqual([50, 50, 50, 50, 50]);
  });

  it("plans nothing for an exam due today and reports its full need", () => {
    const exam = target("exam", 90, TODAY, { kind: "exam" });
    expect(plan([exam])).toEqual({ sessions: [], shortfalls: [{ key: "exam", title: "exam", dueDate: TODAY, minutesUnscheduled: 90 }] });
  });

  it("finishes exam prep the day before the exam", () => {
    const r = plan([target("exam", 300, "2026-10-16", { kind: "exam" })]);
    expect([...new Set(r.sessions.map((b) => b.date))]).toEqual([TODAY, "2026-10-15"]);
    expect(r.shortfalls[0]!.minutesUnscheduled).toBe(300 - 4 * 50);
  });

  it("runs a review topic through the whole horizon", () => {
    const r = plan([target("review", 10_000, "9999-12-31", { kind: "review" })], { horizonDays: 3 });
    expect([...new Set(r.sessions.map((b) => b.date))]).toEqual([TODAY, "2026-10-15", "2026-10-16", "2026-10-17"]);
  });

  it("breaks an equal score by the earlier due date, then by target order", () => {
    // exam 50 × 1.2 = assignment 60 × 1, both with their deadline today
    const exam = target("exam", 50, "2026-10-15", { kind: "exam" });
    const work = target("work", 60, TODAY);
    expect(plan([exam, work], { availability: avail({ minutesByWeekday: every(60) }) }).sessions[0]!.targetKey).toBe("work");
    const other = target("other", 60, TODAY);
    expect(plan([other, work], { availability: avail({ minutesByWeekday: every(60) }) }).sessions[0]!.targetKey).toBe("other");
  });

  it("gives a day's later blocks to the best of all once every open target has had one", () => {
    const long = avail({ minutesByWeekday: every(200) });
    const result = plan([target("a", 150, "2026-10-16"), target("b", 50, "2026-10-16"), target("done", 0, "2026-10-16")], { availability: long });
    expect(blocks(result)).toEqual([
      ["a", TODAY, "18:00", 50],
      ["b", TODAY, "19:00", 50],
      ["a", TODAY, "20:00", 50],
      ["a", TODAY, "21:00", 20],
      ["a", "2026-10-15", "18:00", 30],
    ]);
  });

  it("counts missing weekdays as no time", () => {
    expect(plan([target("t", 50, "2026-10-20")], { availability: avail({ minutesByWeekday: [] }) }).sessions).toEqual([]);
  });
});

describe("booked minutes and the proposal", () => {
  const s = (id: number, extra: Partial<ProposalSession>): ProposalSession => ({
    id,
    topicId: null,
    assignmentId: null,
    status: "planned",
    plannedMinutes: 50,
    actualMinutes: null,
    plannedDate: TODAY,
    source: "planner",
    ...extra,
  });

  it("books planned sessions from today on, each with its break", () => {
    const sessions = [s(1, {}), s(2, { plannedMinutes: null }), s(3, { plannedDate: "2026-10-13" }), s(4, { status: "done" }), s(5, { plannedDate: null })];
    expect(bookedMinutesOf(sessions, TODAY, 10)).toEqual({ [TODAY]: 70 });
  });

  it("leaves the sessions it replaces out of both the booked time and the minutes given", () => {
    const sessions = [
      s(1, { assignmentId: 5, plannedMinutes: 50 }),
      s(2, { assignmentId: 5, plannedMinutes: 40, plannedDate: "2026-10-15" }),
      // the student's own block stays booked and counted
      s(3, { assignmentId: 5, plannedMinutes: 30, source: "manual" }),
      // a past suggestion is not replaced
      s(4, { assignmentId: 5, plannedMinutes: 20, plannedDate: "2026-10-12" }),
    ];
    expect(earlierSuggestions(sessions, TODAY).map((x) => x.id)).toEqual([1, 2]);
    const input = {
      assignments: [asg(5, "essay", "2026-10-16", { estimatedMinutes: 200 })],
      topics: [],
      sessions,
      availability: avail({ minutesByWeekday: every(240) }),
      today: TODAY,
      nowMinutes: 600,
    };
    const kept = proposePlan({ ...input, replace: false });
    expect(kept.sessions.reduce((n, b) => n + b.minutes, 0)).toBe(200 - 50 - 40 - 30 - 20);
    const replaced = proposePlan({ ...input, replace: true });
    expect(replaced.sessions.reduce((n, b) => n + b.minutes, 0)).toBe(200 - 30 - 20);
    // today's booked time is only the manual block (30 + its break), and a break follows it
    expect(replaced.sessions[0]).toMatchObject({ date: TODAY, start: "18:50" });
  });
});
