import { describe, expect, it } from "vitest";
import type { Flashcard } from "../../data/entities";
import { scheduleCard, type Rating } from "../../engines/fsrs";
import { currentCard, doneCount, idsToLoad, LOAD_AHEAD, LOAD_BATCH, rateCurrent, startSession, withCards, type ReviewSession } from "./reviewSession";

const NOW = new Date("2026-10-14T09:00:00.000Z");

function card(id: number, extra: Partial<Flashcard> = {}): Flashcard {
  return {
    id, deckId: 1, front: `q${id}`, back: `a${id}`, ease: 2.5, intervalDays: 0, reps: 0, lapses: 0, dueAt: null,
    createdAt: "", updatedAt: "", phase: "new", stability: null, difficulty: null, step: 0, lastReview: null, ...extra,
  };
}

const loaded = (ids: number[]) => startSession(ids, ids.map((id) => card(id)), ids);
const rate = (s: ReviewSession, rating: Rating) => rateCurrent(s, rating, scheduleCard(currentCard(s)!, rating, NOW, 0.9));

describe("a review session", () => {
  it("puts a card due within the day back 3 places after Again and 6 otherwise, and counts it again", () => {
    let s = loaded([1, 2, 3, 4, 5, 6, 7, 8]);
    s = rate(s, 1);
    expect(s.queue).toEqual([2, 3, 4, 1, 5, 6, 7, 8]);
    expect([doneCount(s), s.total]).toEqual([1, 9]);
    s = rate(s, 3);
    expect(s.queue).toEqual([3, 4, 1, 5, 6, 7, 2, 8]);
    expect(s.cards.get(2)).toMatchObject({ phase: "learning", step: 1, reps: 1 });
  });

  it("puts the card last when fewer cards remain, and lets a card due in days go", () => {
    let s = loaded([1, 2]);
    s = rate(s, 2);
    expect(s.queue).toEqual([2, 1]);
    s = rate(s, 4);
    expect(s.queue).toEqual([1]);
    expect([doneCount(s), s.total]).toEqual([2, 3]);
  });

  it("counts distinct cards and first tries: a card missed first stays missed", () => {
    let s = loaded([1, 2]);
    s = rate(s, 1); // 1 missed → [2, 1]
    s = rate(s, 4); // 2 easy → [1]
    s = rate(s, 3); // 1 good again (learning) → [1]
    s = rate(s, 3); // 1 graduates
    expect(s.queue).toEqual([]);
    expect([s.reviewed.size, s.firstTries, s.firstRemembered]).toEqual([2, 2, 1]);
    expect(doneCount(s)).toBe(s.total);
  });
});

describe("loading a long queue a batch at a time", () => {
  const ids = Array.from({ length: 100 }, (_, i) => i + 1);

  it("asks for the next batch once fewer than the look-ahead are loaded, and not again while they are", () => {
    let s = startSession(ids);
    expect(currentCard(s)).toBeUndefined();
    const first = idsToLoad(s);
    expect(first).toEqual(ids.slice(0, LOAD_BATCH));
    s = withCards(s, first, first.map((id) => card(id)));
    expect(idsToLoad(s)).toEqual([]);
    for (let i = 0; i < LOAD_BATCH - LOAD_AHEAD; i++) s = rate(s, 4);
    expect(idsToLoad(s)).toEqual([]);
    s = rate(s, 4);
    expect(idsToLoad(s)).toEqual(ids.slice(LOAD_BATCH, 2 * LOAD_BATCH));
  });

  it("drops cards deleted meanwhile from the queue and the total", () => {
    let s = startSession([1, 2, 3, 4]);
    s = withCards(s, [1, 2, 3], [card(1), card(3)]);
    expect(s.queue).toEqual([1, 3, 4]);
    expect(s.total).toBe(3);
    expect(currentCard(s)?.id).toBe(1);
  });

  it("keeps a requeued card's new schedule when its batch arrives again", () => {
    let s = loaded([1, 2]);
    s = rate(s, 1);
    s = withCards(s, [1], [card(1)]);
    expect(s.cards.get(1)?.phase).toBe("learning");
  });
});
