import { describe, expect, it } from "vitest";
import { normalizeTags } from "./tags";

describe("normalizeTags", () => {
  it.each([
    ["Midterm, lecture, midterm,", "midterm, lecture"],
    ["  Week 4 ,LAB", "week 4, lab"],
    [",,, ,", ""],
    ["", ""],
    ["exam", "exam"],
    ["b, a, B, A", "b, a"],
  ])("%j → %j", (text, stored) => {
    expect(normalizeTags(text)).toBe(stored);
  });
});
