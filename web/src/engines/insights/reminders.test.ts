import { describe, expect, it } from "vitest";
import { dueMoment, isReminded, reminderBody, reminderDecision } from "./reminders";

const at = (d: number, h: number, m = 0) => new Date(2026, 9, d, h, m).getTime();
// Due Wednesday 2026-10-14 at 10:00 with a two-hour lead: reminded from 08:00.
const essay = { dueDate: "2026-10-14", dueTime: "10:00", reminderMinutes: 120, remindedAt: null };

describe("reminderDecision", () => {
  it.each<[string, number, boolean, boolean]>([
    ["before the reminder moment", at(14, 7, 59), false, false],
    ["at the reminder moment", at(14, 8, 0), true, true],
    ["inside its hour after the due moment", at(14, 10, 59), true, true],
    ["an hour after the due moment: marked only", at(14, 11, 0), false, true],
    ["days later (the app was closed): marked only", at(16, 9, 0), false, true],
  ])("%s", (_name, now, notify, mark) => {
    expect(reminderDecision(essay, now)).toEqual({ notify, mark });
  });

  // Marks are UTC; the moments above are local, so each mark is written from a local moment.
  const mark = (ms: number) => new Date(ms).toISOString();
  it.each<[string, string | null, number, boolean, boolean]>([
    ["marked earlier: already given", mark(at(14, 8, 0)), at(14, 8, 1), false, false],
    ["marked at this very moment: already given", mark(at(14, 8, 30)), at(14, 8, 30), false, false],
    ["marked a year ahead, now at its moment: given now", mark(at(14, 8, 0) + 365 * 86_400_000), at(14, 8, 0), true, true],
    ["marked a year ahead, its moment not come: waits", mark(at(14, 8, 0) + 365 * 86_400_000), at(14, 7, 0), false, false],
    ["marked a minute ahead, now long past due: marked again only", mark(at(16, 9, 1)), at(16, 9, 0), false, true],
    // Given under a clock an hour fast, then the clock is put right: still given.
    ["marked an hour ahead inside its window: already given", mark(at(14, 9, 0)), at(14, 8, 0), false, false],
    ["marked ahead at the last moment of its window: already given", mark(at(14, 10, 59)), at(14, 8, 30), false, false],
    ["marked ahead after its window (only marked): given at its moment", mark(at(14, 11, 0)), at(14, 8, 30), true, true],
    ["a mark that cannot be read: already given", "not a time", at(14, 8, 0), false, false],
  ])("%s", (_name, remindedAt, now, notify, mark) => {
    expect(reminderDecision({ ...essay, remindedAt }, now)).toEqual({ notify, mark });
  });

  it("counts a mark later than now as given only before the window's end", () => {
    const now = Date.parse("2026-10-14T08:00:00Z");
    const end = Date.parse("2026-10-14T11:00:00Z");
    expect(isReminded(null, now, end)).toBe(false);
    expect(isReminded("2026-10-14T08:00:00Z", now, end)).toBe(true);
    expect(isReminded("2026-10-14T08:00:01Z", now, end)).toBe(true);
    expect(isReminded("2026-10-14T10:59:59Z", now, end)).toBe(true);
    expect(isReminded("2026-10-14T11:00:00Z", now, end)).toBe(false);
    expect(isReminded("2027-10-14T08:00:00Z", now, end)).toBe(false);
  });

  it("reads a missing due time as 23:59", () => {
    const c = { dueDate: "2026-10-14", dueTime: null, reminderMinutes: 0, remindedAt: null };
    expect(dueMoment(c).getTime()).toBe(at(14, 23, 59));
    expect(reminderDecision(c, at(14, 23, 58))).toEqual({ notify: false, mark: false });
    expect(reminderDecision(c, at(14, 23, 59))).toEqual({ notify: true, mark: true });
  });
});

describe("reminderBody", () => {
  it("writes the long weekday and the time with two-digit minutes", () => {
    const format = new Intl.DateTimeFormat("en-US", { weekday: "long", hour: "numeric", minute: "2-digit" });
    expect(reminderBody(new Date(at(14, 10, 5)), format)).toBe("Due Wednesday 10:05 AM");
  });
});
