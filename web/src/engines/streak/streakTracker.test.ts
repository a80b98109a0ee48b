import { describe, expect, it } from "vitest";
import { addDays } from "../../lib/dates";
import { streakTracker, type DayCounts, type DayStatus } from "./streakTracker";

const TODAY = "2026-10-14";
const T = { minMinutes: 10, minCards: 10 };

/** Minutes by day from a pattern ending yesterday: "x" a counting day (30 min), "." a day without study. */
function pattern(days: string, endsAt = addDays(TODAY, -1)): DayCounts {
  const out: Record<string, number> = {};
  [...days].forEach((c, i) => {
    const date = addDays(endsAt, i - days.length + 1);
    out[date] = c === "x" ? 30 : 0;
  });
  return out;
}

const statuses = (week: { status: DayStatus }[]) => week.map((d) => d.status).join(" ");

describe("streakTracker", () => {
  it("with no study in the window, everything is empty and today is pending", () => {
    const r = streakTracker({}, {}, TODAY, T);
    expect(r).toMatchObject({ current: 0, best: 0, savers: 0, todayDone: false, nextSaverIn: null });
    expect(statuses(r.week)).toBe("none none none none none none pending");
    expect(r.week.map((d) => d.date)).toEqual(["2026-10-08", "2026-10-09", "2026-10-10", "2026-10-11", "2026-10-12", "2026-10-13", "2026-10-14"]);
  });

  it.each([
    ["9 minutes and 9 reviews", 9, 9, false],
    ["10 minutes", 10, 0, true],
    ["10 reviews", 0, 10, true],
  ])("%s: counts %s", (_name, minutes, reviews, counts) => {
    const r = streakTracker({ [TODAY]: minutes }, { [TODAY]: reviews }, TODAY, T);
    expect(r.todayDone).toBe(counts);
    expect(r.current).toBe(counts ? 1 : 0);
  });

  it("today without enough study is pending and keeps yesterday's run", () => {
    const r = streakTracker(pattern("xxx"), { [TODAY]: 4 }, TODAY, T);
    expect(r).toMatchObject({ current: 3, best: 3, todayDone: false, nextSaverIn: 4 });
    expect(statuses(r.week)).toBe("none none none done done done pending");
  });

  it("a missed day without a saver resets the run; best remembers the longest", () => {
    const r = streakTracker(pattern("xxxxx.xx"), {}, TODAY, T);
    expect(r).toMatchObject({ current: 2, best: 5, savers: 0, nextSaverIn: 5 });
    expect(statuses(r.week)).toBe("done done done missed done done pending");
  });

  it("seven days earn a saver, fourteen two; two missed days are saved and a third ends the streak", () => {
    const seven = streakTracker(pattern("xxxxxxx"), {}, TODAY, T);
    expect(seven).toMatchObject({ current: 7, savers: 1, nextSaverIn: 7 });
    const fourteen = streakTracker(pattern("x".repeat(14)), {}, TODAY, T);
    expect(fourteen).toMatchObject({ current: 14, savers: 2, nextSaverIn: null });

    const twoMissed = streakTracker(pattern("x".repeat(14) + ".."), {}, TODAY, T);
    expect(twoMissed).toMatchObject({ current: 14, best: 14, savers: 0, nextSaverIn: 7 });
    expect(statuses(twoMissed.week)).toBe("done done done done saved saved pending");

    const threeMissed = streakTracker(pattern("x".repeat(14) + "..."), {}, TODAY, T);
    expect(threeMissed).toMatchObject({ current: 0, best: 14, savers: 0, nextSaverIn: null });
    expect(statuses(threeMissed.week)).toBe("done done done saved saved missed pending");
  });

  it("a saved day neither extends nor breaks the run towards the next saver", () => {
    // Seven days (one saver), a saved day, three more: the run counter stands at 3.
    const r = streakTracker(pattern("xxxxxxx.xxx"), {}, TODAY, T);
    expect(r).toMatchObject({ current: 10, savers: 0, nextSaverIn: 4 });
  });

  it("a seventh day while holding two savers starts the next run anyway", () => {
    const r = streakTracker(pattern("x".repeat(21) + "x"), {}, TODAY, T);
    expect(r).toMatchObject({ current: 22, savers: 2, nextSaverIn: null });
    // Spend one: the run restarted at day 21, so one counting day after it leaves 6 to go.
    const spent = streakTracker(pattern("x".repeat(22) + "."), {}, TODAY, T);
    expect(spent).toMatchObject({ savers: 1, nextSaverIn: 6 });
  });

  it("raising a threshold re-evaluates every day at once", () => {
    const minutes = pattern("xxxxx");
    expect(streakTracker(minutes, {}, TODAY, T).current).toBe(5);
    expect(streakTracker(minutes, {}, TODAY, { ...T, minMinutes: 45 }).current).toBe(0);
  });

  it("ignores days after today", () => {
    const r = streakTracker({ [addDays(TODAY, 1)]: 60 }, {}, TODAY, T);
    expect(r.current).toBe(0);
  });
});
