import { describe, expect, it } from "vitest";
import {
  badgeCatalogue,
  blockState,
  dailyDeal,
  earnedBadges,
  estimateBones,
  fnv1a32,
  focusedMsAt,
  itemAvailability,
  levelFor,
  levelThreshold,
  nextTickDelayMs,
  sessionRewards,
  shopItem,
  shopItems,
  timerText,
  totalOf,
  type BadgeContext,
  type FocusClockFields,
} from ".";

describe("sessionRewards", () => {
  it("gives 17 bones for 75 minutes with both to-dos done, first today", () => {
    const lines = sessionRewards({ focusedMinutes: 75, tasksTotal: 2, tasksDone: 2, firstSessionToday: true });
    expect(lines).toEqual([
      { reason: "75 focused minutes", amount: 7 },
      { reason: "A full hour of focus", amount: 5 },
      { reason: "Finished every to-do", amount: 3 },
      { reason: "First session today", amount: 2 },
    ]);
    expect(totalOf(lines)).toBe(17);
  });

  it.each([
    // minutes, to-dos, done, first, total
    [250, 0, 0, false, 44], // capped at 240: 24 + 4 hours × 5
    [240, 0, 0, false, 44],
    [125.9, 0, 0, false, 22], // whole minutes: 12 + 10
    [9, 5, 5, true, 0], // under 10 minutes: no line at all
    [0.5, 0, 0, true, 0],
    [10, 1, 1, true, 3], // one to-do is not a list
    [10, 3, 2, false, 1],
  ])("%s min, %s to-dos (%s done), first %s → %s", (m, total, done, first, bones) => {
    expect(totalOf(sessionRewards({ focusedMinutes: m, tasksTotal: total, tasksDone: done, firstSessionToday: first }))).toBe(bones);
  });

  it("names several hours in the plural", () => {
    expect(sessionRewards({ focusedMinutes: 130, tasksTotal: 0, tasksDone: 0, firstSessionToday: false })[1]).toEqual({
      reason: "2 full hours of focus",
      amount: 10,
    });
  });

  it.each([
    [9.99, 0],
    [59, 5],
    [60, 11],
    [300, 44],
  ])("estimateBones(%s) = %s", (m, bones) => expect(estimateBones(m)).toBe(bones));
});

describe("levelFor", () => {
  it.each([
    [0, 1, "Moxelkin", 60, "Study Buddy"],
    [59.5, 1, "Moxelkin", 0.5, "Study Buddy"],
    [60, 2, "Study Buddy", 120, "Good Scholar"],
    [180, 3, "Good Scholar", 180, "Bookworm Moxel"],
    [600, 5, "Library Hound", 300, "Lab Retriever"],
    [2159, 8, "Professor Moxel", 1, "Dean of Dogs"],
    [2160, 9, "Dean of Dogs", 540, "Dean of Dogs"],
    [2700, 10, "Dean of Dogs", 600, "Dean of Dogs"],
    [30000, 32, "Dean of Dogs", 1680, "Dean of Dogs"],
  ])("%s minutes → level %s %s, %s to %s", (minutes, level, title, toNext, nextTitle) => {
    const info = levelFor(minutes);
    expect(info).toMatchObject({ level, title, nextTitle });
    expect(info.minutesToNext).toBeCloseTo(toNext, 9);
  });

  it("reports progress inside the level", () => {
    expect(levelFor(120).progress).toBeCloseTo(0.5, 9);
    expect([1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(levelThreshold)).toEqual([0, 60, 180, 360, 600, 900, 1260, 1680, 2160, 2700]);
  });
});

describe("earnedBadges", () => {
  const base: BadgeContext = {
    minutes: 30,
    startHour: 9,
    endHour: 10,
    tasksDone: 0,
    finishedSessions: 2,
    totalMinutes: 100,
    studiedDays: [],
    today: "2026-10-16",
  };
  const keys = (c: Partial<BadgeContext>, owned: string[] = ["first-session"]) =>
    earnedBadges({ ...base, ...c }, new Set(owned)).map((b) => b.key);

  it("counts a day already studied once when today's session adds it again", () => {
    // Monday to Friday of one week; four distinct days including today.
    const studied = ["2026-10-12", "2026-10-13", "2026-10-14", "2026-10-16"];
    expect(keys({ studiedDays: studied })).not.toContain("steady-week");
    expect(keys({ studiedDays: ["2026-10-12", "2026-10-13", "2026-10-14", "2026-10-15"] })).toContain("steady-week");
    expect(keys({ studiedDays: ["2026-10-12", "2026-10-13", "2026-10-14", "2026-10-15"], minutes: 0 })).not.toContain("steady-week");
  });

  it.each([
    [{ minutes: 9, tasksDone: 5 }, ["list-crusher"]],
    [{ minutes: 10 }, []],
    [{ minutes: 120, startHour: 7 }, ["hour-power", "marathon", "early-bird"]],
    [{ minutes: 20, endHour: 2 }, ["night-owl"]],
    [{ minutes: 19, endHour: 23 }, []],
    [{ finishedSessions: 50, totalMinutes: 6000 }, ["regular", "ten-hours", "habit", "fifty-hours", "centurion"]],
  ])("%o → %o", (c, expected) => expect(keys(c)).toEqual(expected));

  it("awards first steps once, and never an owned badge", () => {
    expect(keys({ finishedSessions: 1, minutes: 10 }, [])).toEqual(["first-session"]);
    expect(keys({ minutes: 60 }, ["first-session", "hour-power"])).toEqual([]);
    expect(badgeCatalogue).toHaveLength(12);
  });
});

describe("the shop", () => {
  it("has the thirty items in catalogue order", () => {
    expect(shopItems).toHaveLength(30);
    expect(shopItems[0]!.key).toBe("partyhat");
    expect(shopItems.at(-1)!.key).toBe("space");
  });

  it.each([
    // key, price, bones, level, owned, expected
    ["partyhat", 20, 0, 1, ["partyhat"], "Owned"],
    ["crown", 250, 0, 1, ["crown"], "Owned"],
    ["crown", 250, 0, 7, [], "Reach level 8"],
    ["crown", 250, 100, 8, [], "150 more bones"],
    ["partyhat", 20, 19, 1, [], "1 more bones"],
    ["partyhat", 20, 20, 1, [], null],
  ] as const)("%s at %s with %s bones at level %s", (key, price, bones, level, owned, reason) => {
    const result = itemAvailability(shopItem(key)!, price, bones, level, new Set(owned));
    expect(result).toEqual(reason === null ? { available: true } : { available: false, reason });
  });

  it.each([
    ["", 2166136261],
    ["a", 0xe40c292c],
    ["2026-03-14", 2748669915],
  ])("fnv1a32(%j) = %s", (text, hash) => expect(fnv1a32(text)).toBe(hash));

  it.each([
    // At level 1 with nothing owned the pool is the 14 items of level 1 and 2.
    ["2026-03-14", "bowtie", 11],
    ["2026-03-15", "partyhat", 15],
    ["2026-09-01", "scarf", 30],
  ])("the deal of %s is the %s for %s", (day, key, price) => {
    const deal = dailyDeal(day, new Set(), 1);
    expect(deal && { key: deal.item.key, price: deal.price }).toEqual({ key, price });
    // Same day, same pool: same deal.
    expect(dailyDeal(day, new Set(), 1)!.item.key).toBe(key);
  });

  it("moves the deal once its item is owned, and has none for an empty pool", () => {
    const deal = dailyDeal("2026-03-15", new Set(["partyhat"]), 1)!;
    expect(deal.item.key).not.toBe("partyhat");
    expect(dailyDeal("2026-03-15", new Set(shopItems.map((i) => i.key)), 9)).toBeNull();
  });
});

describe("the clock", () => {
  const at = Date.parse("2026-10-14T09:00:00.000Z");
  const session = (s: Partial<FocusClockFields>): FocusClockFields => ({
    status: "running",
    focusedMs: 0,
    resumedAt: "2026-10-14T09:00:00.000Z",
    breakEndsAt: null,
    blocksDone: 0,
    mode: "pomodoro25",
    ...s,
  });

  it("counts running time from resumed_at only while running, never backwards", () => {
    expect(focusedMsAt(session({ focusedMs: 1000 }), at + 5000)).toBe(6000);
    expect(focusedMsAt(session({ focusedMs: 1000 }), at - 5000)).toBe(1000);
    expect(focusedMsAt(session({ status: "paused", focusedMs: 1000 }), at + 5000)).toBe(1000);
  });

  it.each([
    // mode, blocks done, focused ms at `at`, block ms, block ended
    ["pomodoro25", 0, 25 * 60_000 - 1, 25 * 60_000 - 1, false],
    ["pomodoro25", 0, 25 * 60_000, 25 * 60_000, true],
    ["pomodoro25", 1, 25 * 60_000 + 1000, 1000, false],
    ["pomodoro50", 1, 100 * 60_000, 50 * 60_000, true],
    ["open", 0, 5 * 3600_000, 5 * 3600_000, false],
    ["nonsense", 0, 25 * 60_000, 25 * 60_000, true],
  ])("%s after %s blocks at %s ms", (mode, blocksDone, focusedMs, blockMs, ended) => {
    const state = blockState(session({ mode, blocksDone, focusedMs }), at);
    expect(state.blockMs).toBe(blockMs);
    expect(state.blockEnded).toBe(ended);
  });

  it("tells the break's remaining time and its end", () => {
    const onBreak = session({ status: "break", resumedAt: null, breakEndsAt: "2026-10-14T09:05:00.000Z" });
    expect(blockState(onBreak, at)).toMatchObject({ breakRemainingMs: 300_000, breakOver: false, breakLengthMs: 300_000 });
    expect(blockState(onBreak, at + 400_000)).toMatchObject({ breakRemainingMs: 0, breakOver: true });
  });

  it.each([
    [0, "00:00"],
    [-5000, "00:00"],
    [999, "00:00"],
    [65_000, "01:05"],
    [3599_999, "59:59"],
    [3600_000, "1:00:00"],
    [36_000_000 + 61_000, "10:01:01"],
  ])("timerText(%s) = %s", (ms, text) => expect(timerText(ms)).toBe(text));
});

describe("nextTickDelayMs", () => {
  const at = (iso: string) => Date.parse(iso);
  it.each([
    ["a running session, mid-minute", at("2026-10-14T09:00:30.250Z"), true, 1_000],
    ["no session, mid-minute", at("2026-10-14T09:00:30.250Z"), false, 29_750],
    ["no session, on the minute", at("2026-10-14T09:01:00.000Z"), false, 60_000],
    ["no session, just before midnight UTC", at("2026-10-14T23:59:59.900Z"), false, 100],
  ])("%s", (_what, now, ticking, delay) => {
    expect(nextTickDelayMs(now, ticking)).toBe(delay);
  });
});
