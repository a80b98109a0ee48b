import { describe, expect, it } from "vitest";
import { termGpa } from "./gpa";
import { NINE_POINT_ROWS, SCALE_PRESETS } from "./scales";

const course = (current: number | null, credits: number | null, extra: object = {}) => ({
  current,
  credits,
  gradeRounding: 1,
  archived: 0,
  deletedAt: null,
  ...extra,
});

describe("termGpa", () => {
  it("weights each course's grade points by its credits", () => {
    const courses = [course(91, 3), course(74, 1.5), course(null, 3), course(50, 1, { archived: 1 }), course(40, 1, { deletedAt: "x" })];
    const { gpa, count } = termGpa(courses, (c) => c.current, NINE_POINT_ROWS);
    expect(count).toBe(2);
    expect(gpa).toBeCloseTo((9 * 3 + 5 * 1.5) / 4.5, 12);
  });

  it("uses the course's rounding for the letter", () => {
    const four = SCALE_PRESETS[1]!.rows;
    expect(termGpa([course(89.95, 1, { gradeRounding: 0 })], (c) => c.current, four).gpa).toBe(4);
    expect(termGpa([course(89.95, 2, { gradeRounding: 2 })], (c) => c.current, four).gpa).toBe(4);
    expect(termGpa([course(89.94, 2, { gradeRounding: 1 })], (c) => c.current, four).gpa).toBe(4);
    expect(termGpa([course(79.94, 2, { gradeRounding: 1 })], (c) => c.current, four).gpa).toBe(3.3);
  });

  it("has no GPA without credits", () => {
    expect(termGpa([course(90, null), course(80, 0)], (c) => c.current, NINE_POINT_ROWS)).toEqual({ gpa: null, count: 2 });
    expect(termGpa([], () => null, NINE_POINT_ROWS)).toEqual({ gpa: null, count: 0 });
  });
});
