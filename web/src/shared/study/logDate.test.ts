import { describe, expect, it } from "vitest";
import { LOG_DATE_FUTURE, LOG_DATE_MISSING, logDateError } from "./logDate";

describe("the day a study log is filed under", () => {
  it.each([
    ["today", "2026-10-14", null],
    ["an earlier day", "2026-09-30", null],
    ["a cleared field", "", LOG_DATE_MISSING],
    ["a half-typed date", "2026-10", LOG_DATE_MISSING],
    ["tomorrow", "2026-10-15", LOG_DATE_FUTURE],
    ["next year", "2027-01-02", LOG_DATE_FUTURE],
  ])("%s", (_what, date, error) => {
    expect(logDateError(date, "2026-10-14")).toBe(error);
  });
});
