import { describe, expect, it } from "vitest";
import { dateFormats } from "../../lib/dates";
import { blockHeight, blockTop, drawnEnd, calendarRange, calendarTitle, initialScroll, minutesAt, openingRange, stepAnchor } from "./calendarView";

describe("calendar views", () => {
  it.each([
    ["week", "2026-10-14", "2026-10-12", "2026-10-18"],
    ["month", "2026-10-14", "2026-09-28", "2026-11-08"],
  ] as const)("the %s of %s runs %s to %s", (view, anchor, from, to) => {
    expect(calendarRange(view, anchor)).toMatchObject({ from, to });
  });

  it("titles a week inside one month by its end's day, and one across months by both dates", () => {
    expect(calendarTitle("week", "2026-10-14")).toBe(`${dateFormats.short("2026-10-12")} – 18`);
    expect(calendarTitle("week", "2026-10-28")).toBe(`${dateFormats.short("2026-10-26")} – ${dateFormats.short("2026-11-01")}`);
  });

  it("steps a week by seven days and a month to the first of the next", () => {
    expect(stepAnchor("week", "2026-10-14", 1)).toBe("2026-10-21");
    expect(stepAnchor("month", "2026-10-14", -1)).toBe("2026-09-01");
  });

  it.each([
    [0, 420],
    [-30, 420],
    // 14:15 plus a few pixels stays at 14:15
    [(14.25 - 7) * 44 + 5, 855],
    [17 * 44, 1425],
  ])("a pointer %d px down is at minute %i", (px, minutes) => {
    expect(minutesAt(px)).toBe(minutes);
  });

  it("places blocks from 07:00 with a 20 px floor", () => {
    expect(blockTop(540)).toBe(88);
    expect(blockTop(300)).toBe(0);
    expect(blockHeight(540, 600)).toBe(42);
    expect(blockHeight(540, 550)).toBe(20);
    expect(initialScroll(20 * 60)).toBe(9 * 44);
    expect(initialScroll(7 * 60)).toBe(0);
  });

  // A block is as tall as the part of its time on the grid: its top stays where its time is drawn.
  it.each([
    ["06:00–08:00, starting before the grid", 360, 480, 42],
    ["05:00–06:00, wholly before it", 300, 360, 20],
    ["23:00–24:00", 1380, 1440, 42],
  ])("a block of %s is drawn only where it is on the grid", (_, start, end, height) => {
    expect(blockHeight(start, end)).toBe(height);
  });

  it.each([
    ["an event into a later day fills its first day", { type: "event", date: "2026-10-12", start: 600, end: 720, ref: { endAt: "2026-10-14T12:00" } }, 1440],
    ["an event on one day ends at its time", { type: "event", date: "2026-10-12", start: 600, end: 720, ref: { endAt: "2026-10-12T12:00" } }, 720],
    ["a session ends after its minutes", { type: "session", date: "2026-10-12", start: 600, end: 630, ref: {} }, 630],
  ] as const)("%s", (_, item, end) => {
    expect(drawnEnd(item)).toBe(end);
  });

  // What the time area shows as it opens, a quarter hour (11 px) either side: the grid is 748 px.
  it.each([
    // 09:00 in a 900 px window: from 08:00, 570 px down
    [9 * 60, 900, -11 + 44, 44 + 570 + 11],
    // 20:00 scrolls to 17:00 but stops at the last screenful: 748 - 490
    [20 * 60, 820, 258 - 11, 748 + 11],
    // a short window's area keeps 360 px
    [9 * 60, 500, 44 - 11, 44 + 360 + 11],
    // a tall one shows the whole grid
    [13 * 60, 1200, -11, 748 + 11],
  ])("at minute %i in a %i px high window the opening shows %d to %d px", (now, viewport, top, bottom) => {
    expect(openingRange(now, viewport)).toEqual({ top, bottom });
  });
});
