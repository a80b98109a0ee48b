import { describe, expect, it } from "vitest";
import { addDays, daysBetween, isValidDate, relativeDay, shortDate, weekdayName, weekdayOf, weekStart } from "./dateBits";

describe("date bits", () => {
  it.each([
    ["2026-03-08", 1, "2026-03-09"],
    ["2026-10-31", 1, "2026-11-01"],
    ["2026-01-01", -1, "2025-12-31"],
    ["2028-02-28", 1, "2028-02-29"],
  ])("addDays(%s, %i) = %s", (date, n, expected) => {
    expect(addDays(date, n)).toBe(expected);
    expect(daysBetween(date, expected)).toBe(n);
  });

  it.each([
    ["2026-10-14", 3, "2026-10-12"],
    ["2026-10-18", 0, "2026-10-12"],
    ["2026-10-12", 1, "2026-10-12"],
    ["1970-01-01", 4, "1969-12-29"],
  ])("%s is weekday %i of the week starting %s", (date, weekday, monday) => {
    expect(weekdayOf(date)).toBe(weekday);
    expect(weekStart(date)).toBe(monday);
  });

  it.each([
    ["2026-02-28", true],
    ["2026-02-29", false],
    ["2028-02-29", true],
    ["2026-13-01", false],
    ["2026-1-01", false],
  ])("isValidDate(%s) = %s", (date, valid) => {
    expect(isValidDate(date)).toBe(valid);
  });

  it.each([
    ["2026-10-14", "Today"],
    ["2026-10-15", "Tomorrow"],
    ["2026-10-13", "Yesterday"],
    ["2026-10-16", weekdayName("2026-10-16")],
    ["2026-10-20", weekdayName("2026-10-20")],
    ["2026-10-21", shortDate("2026-10-21")],
    ["2026-10-12", shortDate("2026-10-12")],
  ])("relativeDay(%s) = %s", (date, label) => {
    expect(relativeDay(date, "2026-10-14")).toBe(label);
  });
});
