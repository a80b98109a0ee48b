import { afterEach, describe, expect, it, vi } from "vitest";
import {
  dateFieldError,
  DATE_YEAR_ERROR,
  addDays,
  addMonths,
  dateFormats,
  dayNumber,
  daysBetween,
  formatMinutes,
  minutesToTime,
  monthStart,
  parseLocalDate,
  relativeDay,
  timeToMinutes,
  todayString,
  weekdayOf,
  weekStart,
} from "./dates";

// The time zone of this process, switched per case (Node re-reads TZ when it is assigned).
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const originalTz = env.TZ;
afterEach(() => {
  env.TZ = originalTz;
});

describe("day arithmetic", () => {
  it.each(["UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney", "Pacific/Chatham"])(
    "steps over daylight-saving days in %s",
    (tz) => {
      env.TZ = tz;
      expect(addDays("2026-03-08", 1)).toBe("2026-03-09");
      expect(addDays("2026-03-29", 1)).toBe("2026-03-30");
      expect(addDays("2026-11-01", 1)).toBe("2026-11-02");
      expect(addDays("2026-04-05", -1)).toBe("2026-04-04");
      expect(daysBetween("2026-03-01", "2026-04-01")).toBe(31);
      expect(todayString(new Date(2026, 2, 8, 23, 59))).toBe("2026-03-08");
      const midnight = parseLocalDate("2026-03-29T10:00:00Z");
      expect([midnight.getFullYear(), midnight.getMonth(), midnight.getDate(), midnight.getHours()]).toEqual([
        2026, 2, 29, 0,
      ]);
    },
  );

  it.each([
    ["2026-01-31", 1, "2026-02-01"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2025-02-28", 1, "2025-03-01"],
    ["2026-12-31", 1, "2027-01-01"],
    ["2026-01-01", -1, "2025-12-31"],
    ["2026-05-10", 0, "2026-05-10"],
    ["2026-05-10T23:30:00Z", 30, "2026-06-09"],
  ])("addDays(%s, %i) is %s", (date, n, expected) => {
    expect(addDays(date, n)).toBe(expected);
  });

  it("counts day numbers from the epoch and reads only the date part", () => {
    expect(dayNumber("1970-01-01")).toBe(0);
    expect(dayNumber("1970-01-02T23:59")).toBe(1);
    expect(daysBetween("2026-05-10", "2026-05-03")).toBe(-7);
  });

  it.each([
    ["2026-05-10", 0, "2026-05-04"], // Sunday → the Monday six days earlier
    ["2026-05-11", 1, "2026-05-11"], // Monday → itself
    ["2026-05-16", 6, "2026-05-11"], // Saturday
    ["2026-03-01", 0, "2026-02-23"], // across a month end
    ["2027-01-01", 5, "2026-12-28"], // across a year end
  ])("%s is weekday %i and its week starts %s", (date, weekday, monday) => {
    expect(weekdayOf(date)).toBe(weekday);
    expect(weekStart(date)).toBe(monday);
  });

  it.each([
    ["2026-01-31", 1, "2026-02-01"],
    ["2026-01-15", -1, "2025-12-01"],
    ["2026-11-30", 2, "2027-01-01"],
    ["2026-03-15", -15, "2024-12-01"],
    ["2026-03-15", 0, "2026-03-01"],
  ])("addMonths(%s, %i) is %s", (date, n, expected) => {
    expect(addMonths(date, n)).toBe(expected);
  });

  it("finds the first of the month", () => {
    expect(monthStart("2026-02-17")).toBe("2026-02-01");
  });
});

describe("clock times", () => {
  it.each([
    ["18:00", 1080],
    ["9:05", 545],
    ["7", 420],
    ["07:", 420],
    ["00:00", 0],
  ])("timeToMinutes(%s) is %i", (time, minutes) => {
    expect(timeToMinutes(time)).toBe(minutes);
  });

  it.each([
    [1500, "23:59"],
    [-5, "00:00"],
    [545.4, "09:05"],
    [1439.6, "23:59"],
    [0, "00:00"],
  ])("minutesToTime(%d) is %s", (minutes, time) => {
    expect(minutesToTime(minutes)).toBe(time);
  });

  it("formats a missing clock time as empty text", () => {
    expect(dateFormats.time(null)).toBe("");
    expect(dateFormats.time("")).toBe("");
    expect(dateFormats.time("14:05")).toMatch(/05/);
  });

  it("runs the locale's formatter once per text, however often a page shows it", () => {
    // A week of cards or a month of pills shows the same few times and dates over and over.
    // `format` is a getter on the prototype: each read hands out the bound formatter once.
    const formatter = vi.spyOn(Intl.DateTimeFormat.prototype as unknown as { format: object }, "format", "get");
    try {
      const shown = Array.from({ length: 40 }, () => [dateFormats.time("07:41"), dateFormats.long("2026-05-21"), dateFormats.short("2026-05-21")]);
      expect(new Set(shown.map((texts) => texts.join("|"))).size).toBe(1);
      expect(formatter.mock.calls.length).toBeLessThanOrEqual(3);
    } finally {
      formatter.mockRestore();
    }
  });
});

describe("relativeDay", () => {
  const today = "2026-05-13"; // a Wednesday
  it.each([
    ["2026-05-13", "Today"],
    ["2026-05-14", "Tomorrow"],
    ["2026-05-12", "Yesterday"],
    ["2026-05-15", dateFormats.weekday("2026-05-15")],
    ["2026-05-19", dateFormats.weekday("2026-05-19")],
    ["2026-05-20", dateFormats.short("2026-05-20")],
    ["2026-05-11", dateFormats.short("2026-05-11")],
  ])("%s is %s", (date, label) => {
    expect(relativeDay(date, today)).toBe(label);
  });

  it("names weekdays for two to six days ahead and short dates beyond", () => {
    expect(relativeDay("2026-05-15", today)).not.toBe(dateFormats.short("2026-05-15"));
    expect(relativeDay("2026-05-20", today)).not.toBe(dateFormats.weekday("2026-05-20"));
  });
});

describe("formatMinutes", () => {
  it.each([
    [0, "0 min"],
    [45, "45 min"],
    [59.4, "59 min"],
    [59.6, "1 h"],
    [60, "1 h"],
    [90, "1 h 30 min"],
    [125, "2 h 5 min"],
  ])("%d minutes read %s", (minutes, text) => {
    expect(formatMinutes(minutes)).toBe(text);
  });
});

describe("dateFieldError", () => {
  it.each([
    ["", null],
    ["2026-10-14", null],
    ["2028-02-29", null],
    ["0999-01-01", null],
    ["9999-12-31", null],
    ["275760-09-13", DATE_YEAR_ERROR],
    ["10000-01-01", DATE_YEAR_ERROR],
    ["2027-02-29", DATE_YEAR_ERROR],
    ["2026-13-01", DATE_YEAR_ERROR],
    ["2026-1-01", DATE_YEAR_ERROR],
  ])("%s → %s", (text, error) => {
    expect(dateFieldError(text)).toBe(error);
  });
});
