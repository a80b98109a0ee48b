import { describe, expect, it } from "vitest";
import type { Flashcard } from "../../data/entities";
import { scheduleCard, type Rating } from "../../engines/fsrs";
import { doneCount, rateCurrent, startSession, type ReviewSession } from "./reviewSession";

const NOW = new Date("2026-10-14T09:00:00.000Z");

function card(id: number, extra: Partial<Flashcard> = {}): Flashcard {
  return {
    id, deckId: 1, front: `q${id}`, back: `a${id}`, ease: 2.5, intervalDays: 0, reps: 0, lapses: 0, dueAt: null,
    createdAt: "", updatedAt: "", phase: "new", stability: null, difficulty: null, step: 0, lastReview: null, ...extra,
  };
}

const ids = (s: ReviewSession) => s.queue.map((c) => c.id);
const rate = (s: ReviewSession, rating: Rating) => rateCurrent(s, rating, scheduleCard(s.queue[0]!, rating, NOW, 0.9));

describe("a review session", () => {
  it("puts a card due within the day back 3 places after Again and 6 otherwise, and counts it again", () => {
    let s = startSession([1, 2, 3, 4, 5, 6, 7, 8].map((id) => card(id)));
    s = rate(s, 1);
    expect(ids(s)).toEqual([2, 3, 4, 1, 5, 6, 7, 8]);
    expect([doneCount(s), s.total]).toEqual([1, 9]);
    s = rate(s, 3);
    expect(ids(s)).toEqual([3, 4, 1, 5, 6, 7, 2, 8]);
    expect(s.queue[6]).toMatchObject({ id: 2, phase: "learning", step: 1, reps: 1 });
  });

  it("puts the card last when fewer cards remain, and lets a card due in days go", () => {
    let s = startSession([card(1), card(2)]);
    s = rate(s, 2);
    expect(ids(s)).toEqual([2, 1]);
    s = rate(s, 4);
    expect(ids(s)).toEqual([1]);
    expect([doneCount(s), s.total]).toEqual([2, 3]);
  });

  it("counts distinct cards and first tries: a card missed first stays missed", () => {
    let s = startSession([card(1), card(2)]);
    s = rate(s, 1); // 1 missed → [2, 1]
    s = rate(s, 4); // 2 easy → [1]
    s = rate(s, 3); // 1 good again (learning) → [1]
    s = rate(s, 3); // 1 graduates
    expect(s.queue).toEqual([]);
    expect([s.reviewed.size, s.firstTries, s.firstRemembered]).toEqual([2, 2, 1]);
    expect(doneCount(s)).toBe(s.total);
  });
});
