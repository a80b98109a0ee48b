import { describe, expect, it } from "vitest";
import type { ReviewSummary } from "../../data/entities";
import { allowanceNote, cardKindText, cardStatus, deckChips, deckStudyable, sessionCompleteText, todayFigure, todayLine } from "./texts";

const NOW = new Date(2026, 9, 14, 9, 0);
const summary = (s: Partial<ReviewSummary>): ReviewSummary => ({ due: 0, newToday: 0, fresh: 0, total: 0, reviewedToday: 0, nextDue: null, ...s });
const inHours = (h: number) => new Date(NOW.getTime() + h * 3_600_000).toISOString();

describe("Today’s review", () => {
  it.each([
    ["loading", undefined, "…", ""],
    ["one card", summary({ due: 1, total: 4 }), "1 card", "1 to review · 0 new · about 1 min"],
    ["due and new", summary({ due: 30, newToday: 20, fresh: 25, total: 90 }), "50 cards", "30 to review · 20 new · about 11 min"],
    ["caught up, next later", summary({ total: 9, reviewedToday: 12, nextDue: inHours(3) }), "All caught up", "Next card is due in 3 h. Reviewed 12 today."],
    ["caught up, nothing scheduled", summary({ total: 9, reviewedToday: 2 }), "All caught up", "Reviewed 2 today."],
    ["no cards", summary({}), "No cards yet", "Make a deck to get started."],
  ])("%s", (_name, s, figure, line) => {
    expect(todayFigure(s)).toBe(figure);
    expect(todayLine(s, NOW)).toBe(line);
  });

  it.each([
    ["allowance spent, new cards waiting", summary({ fresh: 12, total: 30 }), "You’ve started today’s 20 new cards. 12 more are waiting for tomorrow — learning a few each day sticks better than many at once."],
    ["new cards still allowed", summary({ fresh: 12, newToday: 3, total: 30 }), null],
    ["cards due", summary({ fresh: 12, due: 1, total: 30 }), null],
    ["no new cards left", summary({ total: 30 }), null],
  ])("the allowance note: %s", (_name, s, note) => {
    expect(allowanceNote(s, 20)).toBe(note);
  });
});

describe("deck rows", () => {
  it.each([
    [{ cardCount: 5, dueCount: 2, newCount: 3 }, ["2 due", "3 new"]],
    [{ cardCount: 5, dueCount: 0, newCount: 3 }, ["3 new"]],
    [{ cardCount: 5, dueCount: 0, newCount: 0 }, ["Up to date"]],
    [{ cardCount: 0, dueCount: 0, newCount: 0 }, []],
  ])("%j shows %j", (deck, chips) => {
    expect(deckChips(deck).map((c) => c.text)).toEqual(chips);
  });

  it.each([
    [{ dueCount: 0, newCount: 0 }, 20, false],
    [{ dueCount: 0, newCount: 4 }, 20, true],
    [{ dueCount: 1, newCount: 0 }, 20, true],
    // Today's allowance used up: new cards wait for tomorrow.
    [{ dueCount: 0, newCount: 4 }, 0, false],
    [{ dueCount: 2, newCount: 4 }, 0, true],
  ])("Study for %j with %s new cards left today: %s", (deck, left, enabled) => {
    expect(deckStudyable(deck, left)).toBe(enabled);
  });
});

describe("card status", () => {
  const review = { phase: "review" as const, stability: 10, lastReview: new Date(NOW.getTime() - 10 * 86_400_000).toISOString(), dueAt: inHours(48), lapses: 0 };
  it.each([
    ["new", { ...review, phase: "new" as const, stability: null, lastReview: null, dueAt: null }, "New", null],
    ["learning", { ...review, phase: "learning" as const, lapses: 2 }, "Learning", "Forgotten 2×"],
    ["relearning", { ...review, phase: "relearning" as const }, "Learning", null],
    ["review", review, "90% · due in 2 days", null],
    ["review forgotten once", { ...review, lapses: 1 }, "90% · due in 2 days", "Forgotten 1×"],
    ["review without a last review", { ...review, lastReview: null }, "due in 2 days", null],
  ])("%s", (_name, card, text, title) => {
    expect(cardStatus(card, NOW)).toEqual({ text, title });
  });

  it.each([
    [{ ...review, phase: "new" as const }, "New card"],
    [review, "Review · 90% predicted recall"],
    [{ ...review, lastReview: null }, "Review"],
    [{ ...review, phase: "relearning" as const }, "Learning"],
  ])("in review, %j reads %s", (card, text) => {
    expect(cardKindText(card, NOW)).toBe(text);
  });
});

describe("session complete", () => {
  it.each([
    [1, 1, 1, "1 card reviewed, 100% remembered on the first try. Each one is scheduled for just before you’d forget it."],
    [3, 3, 2, "3 cards reviewed, 67% remembered on the first try. Each one is scheduled for just before you’d forget it."],
    [0, 0, 0, "0 cards reviewed. Each one is scheduled for just before you’d forget it."],
  ])("%s cards, %s first tries, %s remembered", (k, tries, ok, text) => {
    expect(sessionCompleteText(k, tries, ok)).toBe(text);
  });
});
