import { describe, expect, it } from "vitest";
import { QUOTES } from "./quoteList";
import { nextSlotStart, quoteIndexForSlot, quoteSlot } from "./quotes";

describe("quote rotation", () => {
  it("has 124 quotes, each with its attribution", () => {
    expect(QUOTES).toHaveLength(124);
    for (const q of QUOTES) expect(q.text.trim() && q.by.trim()).toBeTruthy();
  });

  // Worked out apart from this code (exact integer arithmetic) for the shuffle seeded with c × 2654435761 + 7.
  it.each([
    [0, 103],
    [1, 26],
    [-1, 26],
    [123, 29],
    [124, 72],
    [125, 98],
    [-124, 43],
    [1000, 118],
  ])("slot %i shows quote %i", (slot, index) => {
    expect(quoteIndexForSlot(slot, 124)).toBe(index);
  });

  // A cycle's 124 slots show every quote once. Across a cycle's edge the next shuffle starts afresh, so
  // a window straddling two cycles may repeat one: only whole cycles are distinct.
  it.each([0, 3, -2])("the 124 consecutive slots of cycle %i show 124 different quotes", (cycle) => {
    const seen = new Set(Array.from({ length: 124 }, (_, i) => quoteIndexForSlot(cycle * 124 + i, 124)));
    expect(seen.size).toBe(124);
  });

  it.each([
    ["2026-01-01 00:00", new Date(2026, 0, 1, 0, 0), 0],
    ["2026-01-01 03:59", new Date(2026, 0, 1, 3, 59, 59), 0],
    ["2026-01-01 04:00", new Date(2026, 0, 1, 4, 0), 1],
    ["2026-01-01 23:59", new Date(2026, 0, 1, 23, 59), 5],
    ["2026-01-02 00:00", new Date(2026, 0, 2, 0, 0), 6],
    ["2025-12-31 20:00", new Date(2025, 11, 31, 20, 0), -1],
    ["2026-10-14 09:00", new Date(2026, 9, 14, 9, 0), 286 * 6 + 2],
    ["after a daylight-saving change", new Date(2026, 3, 1, 12, 0), 90 * 6 + 3],
  ])("the slot of %s", (_name, at, slot) => {
    expect(quoteSlot(at)).toBe(slot);
  });

  it.each([
    [new Date(2026, 9, 14, 9, 30), new Date(2026, 9, 14, 12, 0)],
    [new Date(2026, 9, 14, 0, 0), new Date(2026, 9, 14, 4, 0)],
    [new Date(2026, 9, 14, 21, 0), new Date(2026, 9, 15, 0, 0)],
    [new Date(2026, 11, 31, 23, 59), new Date(2027, 0, 1, 0, 0)],
  ])("after %s the next slot starts at %s", (at, next) => {
    expect(nextSlotStart(at).getTime()).toBe(next.getTime());
  });
});
