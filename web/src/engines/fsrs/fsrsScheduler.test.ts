// Expected figures were worked by hand from the FSRS-5 formulas with the default weights (and checked
// with a separate calculator), not by calling the code under test.
import { describe, expect, it } from "vitest";
import {
  intervalLabel,
  nextIntervalDays,
  predictedRecall,
  previewRatings,
  retrievability,
  scheduleCard,
  type CardPhase,
  type Rating,
  type SchedulableCard,
} from "./fsrsScheduler";

const NOW = new Date("2026-10-14T09:00:00.000Z");
const DAY = 86_400_000;
const ago = (days: number) => new Date(NOW.getTime() - days * DAY).toISOString();
const later = (minutes: number) => new Date(NOW.getTime() + minutes * 60_000).toISOString();

function card(phase: CardPhase, extra: Partial<SchedulableCard> = {}): SchedulableCard {
  return { phase, stability: null, difficulty: null, step: 0, reps: 0, lapses: 0, lastReview: null, ...extra };
}

const NEW = card("new");
/** A review card of stability 10 and difficulty 5 seen 10 days ago: its recall is exactly 0.9. */
const REVIEW = card("review", { stability: 10, difficulty: 5, reps: 4, lapses: 1, lastReview: ago(10) });

describe("retrievability and intervals", () => {
  it.each([
    [0, 4, 1],
    [1.5, 4, 0.9587225543243534],
    [10, 10, 0.9],
    [-3, 10, 1],
  ])("R(t=%s, S=%s) = %s", (t, s, r) => {
    expect(retrievability(t, s)).toBeCloseTo(r, 12);
  });

  it.each([
    [15.69105, 0.9, 16],
    [15.69105, 0.95, 7],
    [15.69105, 0.85, 26],
    [0.2, 0.9, 1],
    [1e6, 0.9, 3650],
  ])("interval for S=%s at retention %s is %s days", (s, r, days) => {
    expect(nextIntervalDays(s, r)).toBe(days);
  });
});

type Row = [string, SchedulableCard, Rating, Partial<Record<keyof ReturnType<typeof scheduleCard>, unknown>>];

// phase, step, stability, difficulty, lapses, intervalDays, dueAt; reps is always the card's + 1.
const CASES: Row[] = [
  ["new, Again", NEW, 1, { phase: "learning", step: 0, stability: 0.40255, difficulty: 7.1949, intervalDays: 1 / 1440, dueAt: later(1) }],
  ["new, Hard", NEW, 2, { phase: "learning", step: 0, stability: 1.18385, difficulty: 6.488305268471453, intervalDays: 5.5 / 1440, dueAt: later(5.5) }],
  ["new, Good", NEW, 3, { phase: "learning", step: 1, stability: 3.173, difficulty: 5.282434422319005, intervalDays: 10 / 1440, dueAt: later(10) }],
  ["new, Easy", NEW, 4, { phase: "review", step: 0, stability: 15.69105, difficulty: 3.2245015893713678, intervalDays: 16, dueAt: later(16 * 1440) }],
  [
    "learning step 1 (after Good), Good graduates",
    card("learning", { stability: 3.173, difficulty: 5.282434422319005, step: 1, reps: 1 }),
    3,
    { phase: "review", step: 0, stability: 4.466858064362218, difficulty: 5.272967931287446, intervalDays: 4 },
  ],
  [
    "learning step 0, Good moves to step 1",
    card("learning", { stability: 0.40255, difficulty: 7.1949, step: 0, reps: 1 }),
    3,
    { phase: "learning", step: 1, stability: 0.5666983024925972, difficulty: 7.176636167311107, intervalDays: 10 / 1440 },
  ],
  [
    "learning step 0, Hard stays between the steps",
    card("learning", { stability: 0.40255, difficulty: 7.1949, step: 0, reps: 1 }),
    2,
    { phase: "learning", step: 0, intervalDays: 5.5 / 1440 },
  ],
  [
    "learning step 1, Again goes back to the first step",
    card("learning", { stability: 3.173, difficulty: 5.282434422319005, step: 1, reps: 1 }),
    1,
    { phase: "learning", step: 0, intervalDays: 1 / 1440 },
  ],
  [
    "learning step 1, Hard waits one and a half last steps",
    card("learning", { stability: 3.173, difficulty: 5.282434422319005, step: 1, reps: 1 }),
    2,
    { phase: "learning", step: 1, intervalDays: 15 / 1440 },
  ],
  [
    "learning, Easy graduates at least two days out",
    card("learning", { stability: 0.40255, difficulty: 7.1949, step: 0, reps: 1 }),
    4,
    { phase: "review", step: 0, intervalDays: 2 },
  ],
  [
    "learning step 1, Easy graduates on its own interval when that is longer",
    card("learning", { stability: 3.173, difficulty: 5.282434422319005, step: 1, reps: 1 }),
    4,
    { phase: "review", stability: 7.487502277394533, difficulty: 4.510985606964673, intervalDays: 7 },
  ],
  [
    "relearning, Hard waits 10 × 1.5 minutes",
    card("relearning", { stability: 2.107696257677866, difficulty: 6.607035107311108, step: 0, reps: 5, lapses: 2 }),
    2,
    { phase: "relearning", step: 0, stability: 1.7701305218257257, intervalDays: 15 / 1440, lapses: 2 },
  ],
  [
    "relearning, Good graduates from its single step",
    card("relearning", { stability: 2.107696257677866, difficulty: 6.607035107311108, step: 0, reps: 5, lapses: 2 }),
    3,
    { phase: "review", step: 0, lapses: 2 },
  ],
  ["review, Again lapses", REVIEW, 1, { phase: "relearning", step: 0, stability: 2.107696257677866, difficulty: 6.607035107311108, lapses: 2, intervalDays: 10 / 1440, dueAt: later(10) }],
  ["review, Hard", REVIEW, 2, { phase: "review", stability: 15.31391211425268, difficulty: 5.7994339073111085, lapses: 1, intervalDays: 15 }],
  ["review, Good", REVIEW, 3, { phase: "review", stability: 32.954263992452184, difficulty: 4.991832707311108, intervalDays: 33 }],
  ["review, Easy", REVIEW, 4, { phase: "review", stability: 78.62865848463353, difficulty: 4.184231507311108, intervalDays: 79, dueAt: later(79 * 1440) }],
  [
    "review of a long memory, Easy is held to 3650 days",
    card("review", { stability: 3000, difficulty: 1, reps: 9, lastReview: ago(3000) }),
    4,
    { phase: "review", stability: 20386.11950246195, intervalDays: 3650 },
  ],
  [
    "review without stability counts as new",
    card("review", { stability: null, difficulty: 5, reps: 3, lastReview: ago(2) }),
    3,
    { phase: "learning", step: 1, stability: 3.173, reps: 4 },
  ],
];

describe("scheduleCard", () => {
  it.each(CASES)("%s", (_name, before, rating, expected) => {
    const result = scheduleCard(before, rating, NOW, 0.9);
    expect(result.reps).toBe(before.reps + 1);
    expect(result.lastReview).toBe(NOW.toISOString());
    for (const [key, value] of Object.entries(expected)) {
      const actual = result[key as keyof typeof result];
      // Twelve significant digits: more than the weights themselves carry.
      if (typeof value === "number" && !Number.isInteger(value))
        expect(Math.abs((actual as number) - value), key).toBeLessThanOrEqual(1e-12 * Math.max(1, Math.abs(value)));
      else expect(actual, key).toEqual(value);
    }
    if (!("lapses" in expected)) expect(result.lapses).toBe(before.lapses);
  });

  it("a review card's intervals grow strictly from Hard to Easy, also when rounding makes them meet", () => {
    // Seen this very moment: recall is 1, so all three success stabilities equal the old one.
    const justSeen = { ...REVIEW, lastReview: NOW.toISOString() };
    for (const c of [REVIEW, justSeen]) {
      const p = previewRatings(c, NOW, 0.9);
      expect(p[2].intervalDays).toBeLessThan(p[3].intervalDays);
      expect(p[3].intervalDays).toBeLessThan(p[4].intervalDays);
    }
    const p = previewRatings(justSeen, NOW, 0.9);
    expect([p[2].intervalDays, p[3].intervalDays, p[4].intervalDays]).toEqual([10, 11, 12]);
  });

  it("holds every rating of a very stable card to 3650 days", () => {
    const p = previewRatings(card("review", { stability: 3000, difficulty: 1, lastReview: ago(3000) }), NOW, 0.9);
    expect([p[2].intervalDays, p[3].intervalDays, p[4].intervalDays]).toEqual([3650, 3650, 3650]);
  });

  it("writes due times as ISO texts with milliseconds", () => {
    expect(scheduleCard(NEW, 2, NOW, 0.9).dueAt).toBe("2026-10-14T09:05:30.000Z");
  });
});

describe("predictedRecall", () => {
  it("uses fractional days since the last review", () => {
    expect(predictedRecall({ stability: 4, lastReview: ago(1.5) }, NOW)).toBeCloseTo(0.9587225543243534, 12);
  });
  it.each([
    [{ stability: null, lastReview: ago(1) }],
    [{ stability: 4, lastReview: null }],
  ])("is none without a memory: %j", (c) => {
    expect(predictedRecall(c, NOW)).toBeNull();
  });
});

describe("intervalLabel", () => {
  it.each([
    [0, "1 min"],
    [1 / 1440, "1 min"],
    [5.5 / 1440, "6 min"],
    [10 / 1440, "10 min"],
    [15 / 1440, "15 min"],
    [59 / 1440, "59 min"],
    [60 / 1440, "1 h"],
    [1439 / 1440, "24 h"],
    [1, "1 d"],
    [16, "16 d"],
    [29.4, "29 d"],
    [30, "1 mo"],
    [364, "12 mo"],
    [365, "1 y"],
    [400, "1.1 y"],
    [730, "2 y"],
    [3649, "10 y"],
    [3650, "10 y"],
  ])("%s days reads %s", (days, label) => {
    expect(intervalLabel(days)).toBe(label);
  });

  it("labels a new card's buttons 1 min, 6 min, 10 min and the Easy interval", () => {
    const p = previewRatings(NEW, NOW, 0.9);
    expect([1, 2, 3, 4].map((r) => intervalLabel(p[r as Rating].intervalDays))).toEqual(["1 min", "6 min", "10 min", "16 d"]);
  });
});
