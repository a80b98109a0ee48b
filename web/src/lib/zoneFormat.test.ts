// The page's date labels follow a time zone that changes while it is open (a flight from New York to
// Berlin): each label is the one a formatter made after the change gives, for dates formatted before
// the change and for dates first shown after it.
import { afterEach, describe, expect, it } from "vitest";
import { dateFormats, parseLocalDate, relativeDay } from "./dates";
import { formatDateTime } from "./relativeTime";

const startZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = startZone;
});

const fresh = (options: Intl.DateTimeFormatOptions, date: string) =>
  new Intl.DateTimeFormat(undefined, options).format(parseLocalDate(date));

describe("date labels after the time zone changes", () => {
  it.each<[string, (date: string) => string, Intl.DateTimeFormatOptions]>([
    ["weekday", dateFormats.weekday, { weekday: "long" }],
    ["short", dateFormats.short, { month: "short", day: "numeric" }],
    ["long", dateFormats.long, { weekday: "long", month: "long", day: "numeric" }],
    ["month", dateFormats.month, { month: "long", year: "numeric" }],
  ])("%s: New York to Berlin and back", (_name, format, options) => {
    process.env.TZ = "America/New_York";
    const shownBefore = format("2026-12-14");
    expect(shownBefore).toBe(fresh(options, "2026-12-14"));
    for (const zone of ["Europe/Berlin", "Pacific/Auckland", "America/New_York"]) {
      process.env.TZ = zone;
      // A date on screen before the change, one of another week, and the first of a month.
      for (const date of ["2026-12-14", "2026-12-21", "2027-01-01", "2026-07-01"]) expect(format(date)).toBe(fresh(options, date));
    }
  });

  it("names a weekday of this week by its own day", () => {
    process.env.TZ = "America/New_York";
    expect(relativeDay("2026-12-21", "2026-12-18")).toBe(fresh({ weekday: "long" }, "2026-12-21"));
    process.env.TZ = "Europe/Berlin";
    expect(relativeDay("2026-12-22", "2026-12-19")).toBe(fresh({ weekday: "long" }, "2026-12-22"));
  });

  it("shows a recorded moment in the zone of now", () => {
    process.env.TZ = "America/New_York";
    const at = "2026-12-18T23:30:00Z";
    const inNewYork = formatDateTime(at);
    process.env.TZ = "Europe/Berlin";
    expect(formatDateTime(at)).not.toBe(inNewYork);
    expect(formatDateTime(at)).toBe(
      new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric", year: "numeric", hour: "numeric", minute: "2-digit" }).format(
        new Date(at),
      ),
    );
  });
});
