import { describe, expect, it } from "vitest";
import { nextDueText, reviewMinutes } from "./reviewTexts";

describe("reviewMinutes", () => {
  it.each([
    [0, 0, 1],
    [1, 0, 1],
    [30, 0, 4],
    [10, 20, 8],
    [0, 3, 1],
  ])("%s due and %s new: about %s min", (due, fresh, minutes) => {
    expect(reviewMinutes(due, fresh)).toBe(minutes);
  });
});

describe("nextDueText", () => {
  // Local times, so that "tomorrow" is the local calendar's.
  const now = new Date(2026, 9, 14, 9, 0, 0);
  const at = (days: number, hours = 0, minutes = 0) =>
    new Date(new Date(2026, 9, 14 + days, 9 + hours).getTime() + minutes * 60_000).toISOString();
  it.each([
    [at(0, 0, -5), "now"],
    [at(0), "now"],
    [at(0, 0, 0.2), "in 1 min"],
    [at(0, 0, 25), "in 25 min"],
    [at(0, 0, 59), "in 59 min"],
    [at(0, 3), "in 3 h"],
    [at(0, 19, 29), "in 19 h"],
    [at(0, 20), "tomorrow"],
    [at(1, 14), "tomorrow"],
    [at(2, -8), "in 2 days"],
    [at(6), "in 6 days"],
  ])("%s reads %s", (due, text) => {
    expect(nextDueText(due, now)).toBe(text);
  });

  it("gives a short date a week or more away", () => {
    const text = nextDueText(at(9), now);
    expect(text).not.toMatch(/^in |tomorrow/);
    expect(text).toMatch(/23/);
  });
});
