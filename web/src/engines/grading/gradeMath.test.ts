import { describe, expect, it } from "vitest";
import {
  assessmentStatus,
  categoriesWithoutWork,
  categoryResult,
  computeGrades,
  courseGrades,
  fixedPercent,
  neededForTarget,
  projectAtPace,
  projectWithAverage,
  roundTo,
  shortPercent,
  type Assessment,
  type Category,
  type ClassifiedAssessment,
  type GradeResult,
  withoutWorkNote,
} from "./gradeMath";

const TODAY = "2026-10-14";

function a(id: number, categoryId: number | null, earned: number | null, possible: number | null, extra: Partial<Assessment> = {}): Assessment {
  return { id, title: `A${id}`, categoryId, earned, possible, extraCredit: false, excluded: false, dueDate: null, ...extra };
}

function cat(id: number, weight: number, dropLowest = 0, name = `C${id}`): Category {
  return { id, name, weight, dropLowest };
}

const POINTS = { ungradedPolicy: "exclude", categoryMode: "points", today: TODAY } as const;
const MEAN = { ungradedPolicy: "exclude", categoryMode: "mean", today: TODAY } as const;

describe("roundTo", () => {
  it.each([
    [2.5, 0, 3],
    [0.5, 0, 1],
    [-2.5, 0, -2],
    [1.005, 2, 1.01],
    [1.255, 2, 1.26],
    [0.285, 2, 0.29],
    [1.0049, 2, 1],
    [89.95, 0, 90],
    [89.949, 1, 89.9],
    [78.75, 1, 78.8],
    [85, 1, 85],
  ])("roundTo(%d, %d) = %d", (x, d, expected) => {
    expect(roundTo(x, d)).toBe(expected);
  });

  it.each([
    [85, 1, "85.0%", "85%"],
    [89.95, 0, "90%", "90%"],
    [78.75, 2, "78.75%", "78.75%"],
    [1.005, 2, "1.01%", "1.01%"],
    [66.6666, 3, "66.667%", "66.667%"],
    [70.1, 2, "70.10%", "70.1%"],
    [150, 1, "150.0%", "150%"],
    [9999.94, 1, "9999.9%", "9999.9%"],
    // No plausible grade: a mistyped mark such as 1e9 out of 10 is written short.
    [10_000, 1, "10K%", "10K%"],
    [12_345.6, 1, "12.3K%", "12.3K%"],
    [1e10, 1, "10B%", "10B%"],
    [1e20, 2, "1.0e+20%", "1.0e+20%"],
    [Number.POSITIVE_INFINITY, 1, "∞%", "∞%"],
    [Number.NaN, 1, "—", "—"],
  ])("%d at %d decimals writes %s and %s", (x, d, fixed, short) => {
    expect(fixedPercent(x, d)).toBe(fixed);
    expect(shortPercent(x, d)).toBe(short);
  });
});

describe("assessmentStatus", () => {
  const past = "2026-10-13";
  it.each([
    ["excluded, even with marks", a(1, 1, 5, 10, { excluded: true }), "exclude", { percent: null, earned: null, possible: null, status: "excluded" }],
    ["marks without a maximum", a(1, 1, 5, null), "exclude", { percent: null, earned: null, possible: null, status: "needs-max" }],
    ["marks over a zero maximum", a(1, 1, 5, 0), "exclude", { percent: null, earned: null, possible: null, status: "needs-max" }],
    ["marks over a maximum no course sets", a(1, 1, 1e308, 1e308), "exclude", { percent: null, earned: null, possible: null, status: "needs-max" }],
    ["marked extra credit", a(1, 1, 2, 5, { extraCredit: true }), "exclude", { percent: 40, earned: 2, possible: 5, status: "extra" }],
    ["unmarked extra credit", a(1, 1, null, 0, { extraCredit: true }), "exclude", { percent: null, earned: null, possible: 0, status: "extra" }],
    ["a zero mark", a(1, 1, 0, 10), "exclude", { percent: 0, earned: 0, possible: 10, status: "graded" }],
    ["graded", a(1, 1, 9, 12), "zero", { percent: 75, earned: 9, possible: 12, status: "graded" }],
    ["past due under zero policy", a(1, 1, null, 10, { dueDate: past }), "zero", { percent: 0, earned: 0, possible: 10, status: "zeroed" }],
    ["past due, no maximum", a(1, 1, null, null, { dueDate: past }), "zero", { percent: 0, earned: 0, possible: null, status: "zeroed" }],
    ["due today under zero policy", a(1, 1, null, 10, { dueDate: TODAY }), "zero", { percent: null, earned: null, possible: 10, status: "ungraded" }],
    ["undated under zero policy", a(1, 1, null, 10), "zero", { percent: null, earned: null, possible: 10, status: "ungraded" }],
    ["past due, left out", a(1, 1, null, 10, { dueDate: past }), "exclude", { percent: null, earned: null, possible: 10, status: "ungraded" }],
    ["ungraded over a zero maximum", a(1, 1, null, 0), "exclude", { percent: null, earned: null, possible: null, status: "ungraded" }],
  ] as const)("%s", (_name, assessment, ungradedPolicy, expected) => {
    expect(assessmentStatus(assessment, { ungradedPolicy, today: TODAY })).toEqual(expected);
  });
});

describe("the worked example", () => {
  const categories = [cat(1, 20, 0, "Labs"), cat(2, 30, 0, "Midterm"), cat(3, 50, 0, "Final")];
  const assessments = [a(1, 1, 8, 10), a(2, 1, 9, 10), a(3, 2, null, 100), a(4, 3, null, 100)];
  const result = computeGrades(categories, assessments, POINTS);

  it("gives the current grade, secured points and range", () => {
    expect(result.scheme).toBe("weighted");
    expect(result.categories[0]).toMatchObject({ average: 85, gradedWeight: 20, achieved: 17, remainingWeight: 0, gradedCount: 2, totalCount: 2 });
    expect(result.categories[1]).toMatchObject({ average: null, gradedWeight: 0, achieved: 0, remainingWeight: 30 });
    expect(result).toMatchObject({ current: 85, achieved: 17, gradedWeight: 20, remainingWeight: 80, floor: 17, ceiling: 97, totalWeightEntered: 100, warnings: [] });
    expect(result.assessments.map((r) => r.finalWeight)).toEqual([10, 10, 30, 50]);
    expect(result.assessments.map((r) => r.status)).toEqual(["graded", "graded", "ungraded", "ungraded"]);
  });

  it("needs 78.75% on the rest for a target of 80", () => {
    const need = neededForTarget(result, 80);
    expect(need.kind).toBe("needed");
    expect(need.kind === "needed" && need.percent).toBeCloseTo(78.75, 12);
  });

  it("projects at pace and at an assumed average", () => {
    expect(projectAtPace(result)).toBeCloseTo(85, 12);
    expect(projectWithAverage(result, 75)).toBeCloseTo(77, 12);
  });

  it("reads the same from database rows", () => {
    const fromRows = courseGrades(
      { ungradedPolicy: "exclude", categoryMode: "points" },
      categories.map((c) => ({ id: c.id!, name: c.name, weight: c.weight, dropLowest: 0, sortOrder: 0 })),
      assessments.map((x) => ({
        id: x.id,
        title: x.title,
        categoryId: x.categoryId,
        pointsEarned: x.earned,
        pointsPossible: x.possible,
        extraCredit: 0,
        excluded: 0,
        dueDate: null,
      })),
      TODAY,
    );
    expect(fromRows).toEqual(result);
  });
});

describe("category weights", () => {
  it("scales weights that add up to 90", () => {
    const r = computeGrades([cat(1, 20), cat(2, 30), cat(3, 40)], [a(1, 1, 10, 10)], POINTS);
    expect(r.warnings).toEqual(["Category weights add up to 90%, so they’ve been scaled to 100%."]);
    expect(r.categories.map((c) => c.normalizedWeight)).toEqual([(20 / 90) * 100, (30 / 90) * 100, (40 / 90) * 100]);
    expect(r.categories.map((c) => c.weight)).toEqual([20, 30, 40]);
    expect(r.totalWeightEntered).toBe(90);
  });

  it.each([
    [[100.005], []],
    [[50, 49.995], []],
    [[60, 39.98], ["Category weights add up to 99.98%, so they’ve been scaled to 100%."]],
    [[33.333, 33.333, 33.333], []],
    [[33.3, 33.3, 33.3], ["Category weights add up to 99.9%, so they’ve been scaled to 100%."]],
    [[20.125, 30], ["Category weights add up to 50.13%, so they’ve been scaled to 100%."]],
    [[-20, 50], ["Category weights add up to 50%, so they’ve been scaled to 100%."]],
    [[0, 0], ["Category weights are all zero, so no grade can be calculated."]],
  ])("weights %j warn %j", (weights, warnings) => {
    const r = computeGrades(weights.map((w, i) => cat(i + 1, w)), [], POINTS);
    expect(r.warnings).toEqual(warnings);
  });

  it("counts nothing when every weight is zero", () => {
    const r = computeGrades([cat(1, 0), cat(2, 0)], [a(1, 1, 9, 10)], POINTS);
    expect(r.categories.map((c) => c.normalizedWeight)).toEqual([0, 0]);
    expect(r).toMatchObject({ current: null, achieved: 0, gradedWeight: 0, remainingWeight: 0 });
  });

  it("lowers the ceiling by the weight of an empty category", () => {
    const r = computeGrades([cat(1, 50), cat(2, 50)], [a(1, 1, 40, 50)], POINTS);
    expect(r.categories[1]).toMatchObject({ achieved: 0, gradedWeight: 0, remainingWeight: 0, totalCount: 0 });
    expect(r).toMatchObject({ current: 80, achieved: 40, ceiling: 40, floor: 40 });
  });
});

describe("pooled points and the mean of percentages", () => {
  const marks = [a(1, 1, 45, 50), a(2, 1, 1, 10)];

  it("pools points when every kept assessment has a maximum", () => {
    const r = computeGrades([cat(1, 100)], [...marks, a(3, 1, null, 40)], POINTS);
    expect(r.categories[0]!.average).toBeCloseTo((46 / 60) * 100, 12);
    expect(r.categories[0]!.gradedWeight).toBeCloseTo(60, 12);
    expect(r.assessments.map((x) => x.finalWeight)).toEqual([50, 10, 40]);
  });

  it("falls back to the mean when a kept assessment lacks a maximum", () => {
    const r = computeGrades([cat(1, 100)], [...marks, a(3, 1, null, null)], POINTS);
    expect(r.categories[0]!.average).toBeCloseTo(50, 12);
    expect(r.categories[0]!.gradedWeight).toBeCloseTo((2 / 3) * 100, 12);
    expect(r.current).toBeCloseTo(50, 12);
    expect(r.assessments.map((x) => x.finalWeight)).toEqual([100 / 3, 100 / 3, 100 / 3]);
  });

  it("takes the mean of percentages in mean mode", () => {
    const r = computeGrades([cat(1, 100)], [...marks, a(3, 1, null, 40)], MEAN);
    expect(r.categories[0]!.average).toBeCloseTo(50, 12);
  });

  it.each([
    ["points", (14 + 2) / 20 * 100],
    ["mean", (80 + 60) / 2 + 40 / 2],
  ] as const)("adds marked extra credit on top in %s mode", (mode, average) => {
    const r = computeGrades(
      [cat(1, 100)],
      [a(1, 1, 8, 10), a(2, 1, 6, 10), a(3, 1, 2, 5, { extraCredit: true }), a(4, 1, null, 5, { extraCredit: true })],
      { ...POINTS, categoryMode: mode },
    );
    expect(r.categories[0]!.average).toBeCloseTo(average, 12);
    expect(r.categories[0]!.totalCount).toBe(2);
    expect(r.assessments.map((x) => [x.status, x.finalWeight])).toEqual([
      ["graded", 50],
      ["graded", 50],
      ["extra", null],
      ["extra", null],
    ]);
  });

  it("ignores extra credit in a category with nothing marked", () => {
    const r = computeGrades([cat(1, 100)], [a(1, 1, null, 10), a(2, 1, 5, 5, { extraCredit: true })], POINTS);
    expect(r.categories[0]).toMatchObject({ average: null, gradedWeight: 0, achieved: 0, remainingWeight: 100 });
    expect(r.current).toBeNull();
  });

  it("counts past-due work as zero under the zero policy", () => {
    const r = computeGrades([cat(1, 100)], [a(1, 1, 10, 10), a(2, 1, null, 10, { dueDate: "2026-10-01" })], {
      ...POINTS,
      ungradedPolicy: "zero",
    });
    expect(r.current).toBeCloseTo(50, 12);
    expect(r.assessments[1]!.status).toBe("zeroed");
  });
});

describe("drop lowest", () => {
  it("drops the lowest percentage, the lower id first on a tie", () => {
    const r = computeGrades([cat(1, 100, 1)], [a(9, 1, 7, 10), a(5, 1, 5, 10), a(2, 1, 5, 10)], MEAN);
    expect(r.categories[0]!.dropped).toEqual([2]);
    expect(r.categories[0]!.average).toBeCloseTo(60, 12);
    expect(r.assessments.map((x) => [x.id, x.status, x.finalWeight])).toEqual([
      [9, "graded", 50],
      [5, "graded", 50],
      [2, "dropped", null],
    ]);
    expect(r.categories[0]).toMatchObject({ gradedCount: 2, totalCount: 3 });
  });

  it("drops several, pooling the rest", () => {
    const r = computeGrades([cat(1, 100, 2)], [a(1, 1, 2, 10), a(2, 1, 9, 10), a(3, 1, 1, 4), a(4, 1, 10, 20)], POINTS);
    expect(r.categories[0]!.dropped.sort()).toEqual([1, 3]);
    expect(r.categories[0]!.average).toBeCloseTo((19 / 30) * 100, 12);
    expect(r.assessments.map((x) => x.finalWeight)).toEqual([null, (100 * 10) / 30, null, (100 * 20) / 30]);
  });

  it("keeps the only mark and lets the unused drop fall on unmarked work", () => {
    const r = computeGrades([cat(1, 100, 1)], [a(1, 1, 8, 10), a(2, 1, null, 10), a(3, 1, null, 10)], POINTS);
    const c = r.categories[0]!;
    // a leftover drop rules out pooled points, so the mean is used
    expect(c).toMatchObject({ dropped: [], average: 80, gradedWeight: 50, achieved: 40, remainingWeight: 50 });
    expect(r.assessments.map((x) => x.finalWeight)).toEqual([50, 50, 50]);
    expect(r.current).toBeCloseTo(80, 12);
  });

  it("drops nothing when exactly as many marks as drops exist", () => {
    const r = computeGrades([cat(1, 100, 2)], [a(1, 1, 4, 10), a(2, 1, 8, 10)], POINTS);
    const c = r.categories[0]!;
    expect(c.dropped).toEqual([]);
    // both drops are left over with no unmarked work to absorb them
    expect(c.average).toBeCloseTo(60, 12);
    expect(c.gradedWeight).toBeCloseTo(100, 12);
  });

  it.each([
    [1.7, [1]],
    [-1, []],
    [null, []],
  ])("reads a drop count of %j as a whole non-negative number", (dropLowest, dropped) => {
    const r = computeGrades([{ id: 1, name: "C", weight: 100, dropLowest }], [a(1, 1, 1, 10), a(2, 1, 9, 10)], POINTS);
    expect(r.categories[0]!.dropped).toEqual(dropped);
  });
});

describe("categories and the points scheme", () => {
  it("puts everything in one category when the course has none", () => {
    const r = computeGrades([], [a(1, 7, 8, 10), a(2, null, 12, 30)], POINTS);
    expect(r.scheme).toBe("points");
    expect(r.categories).toHaveLength(1);
    expect(r.categories[0]).toMatchObject({ name: "All assessments", weight: 100, normalizedWeight: 100 });
    expect(r.current).toBeCloseTo(50, 12);
    expect(r.warnings).toEqual([]);
  });

  it("leaves work outside the course's categories uncounted, warning only for marks", () => {
    const cats = [cat(1, 100)];
    const marked = computeGrades(cats, [a(1, 1, 9, 10), a(2, null, 1, 10), a(3, 99, null, 10)], POINTS);
    expect(marked.warnings).toEqual(["Some graded work isn’t in a category, so it isn’t counted."]);
    expect(marked.assessments.map((x) => [x.status, x.percent, x.finalWeight])).toEqual([
      ["graded", 90, 100],
      ["uncategorized", 10, null],
      ["uncategorized", null, null],
    ]);
    expect(marked.current).toBeCloseTo(90, 12);
    const unmarked = computeGrades(cats, [a(1, 1, 9, 10), a(3, 99, null, 10)], POINTS);
    expect(unmarked.warnings).toEqual([]);
    const extra = computeGrades(cats, [a(4, null, 1, 10, { extraCredit: true })], POINTS);
    expect(extra.warnings).toEqual(["Some graded work isn’t in a category, so it isn’t counted."]);
  });

  it("warns about marks without a maximum, first among the warnings", () => {
    const one = computeGrades([cat(1, 50), cat(2, 40)], [a(1, 1, 5, null), a(2, null, 5, 10)], POINTS);
    expect(one.warnings).toEqual([
      "1 mark is missing maximum marks and not counted.",
      "Category weights add up to 90%, so they’ve been scaled to 100%.",
      "Some graded work isn’t in a category, so it isn’t counted.",
    ]);
    const two = computeGrades([], [a(1, null, 5, null), a(2, null, 5, 0), a(3, null, 1, 2, { excluded: true })], POINTS);
    expect(two.warnings).toEqual(["2 marks are missing maximum marks and not counted."]);
    expect(two.assessments.map((x) => [x.status, x.finalWeight])).toEqual([
      ["needs-max", null],
      ["needs-max", null],
      ["excluded", null],
    ]);
  });
});

describe("marks no course sets", () => {
  it("leave every weight and grade finite", () => {
    const result = computeGrades([], [a(1, null, 1e308, 1e308), a(2, null, 1e308, 1e308), a(3, null, 8, 10)], POINTS);
    expect(result.current).toBe(80);
    expect(result.assessments.map((r) => r.finalWeight)).toEqual([null, null, 100]);
    expect(JSON.stringify(result)).not.toMatch(/Infinity|NaN|null,"status":"graded"/);
  });
});

describe("categoryResult", () => {
  it("returns the per-assessment statuses in input order", () => {
    const classified: ClassifiedAssessment[] = [a(3, 1, 2, 10), a(1, 1, 6, 10), a(2, 1, null, 10)].map((x) => ({
      ...x,
      ...assessmentStatus(x, { ungradedPolicy: "exclude", today: TODAY }),
    }));
    const out = categoryResult(cat(1, 40, 1), 40, classified, "points");
    expect(out.assessments).toEqual([
      { id: 3, status: "dropped", finalWeight: null },
      { id: 1, status: "graded", finalWeight: 20 },
      { id: 2, status: "ungraded", finalWeight: 20 },
    ]);
    expect(out.category).toMatchObject({ average: 60, gradedWeight: 20, achieved: 12, remainingWeight: 20, dropped: [3] });
  });
});

function summary(achieved: number, remainingWeight: number, current: number | null = null): GradeResult {
  return {
    scheme: "points",
    assessments: [],
    categories: [],
    current,
    achieved,
    gradedWeight: 0,
    remainingWeight,
    floor: achieved,
    ceiling: achieved + remainingWeight,
    totalWeightEntered: 100,
    warnings: [],
  };
}

describe("neededForTarget", () => {
  it.each([
    [17, 80, 17, { kind: "secured" }],
    [17, 80, 17 + 5e-10, { kind: "secured" }],
    [17, 80, 10, { kind: "secured" }],
    [17, 80, 97, { kind: "needed", percent: 100 }],
    [17, 80, 57, { kind: "needed", percent: 50 }],
    [17, 80, 97.01, { kind: "unreachable", percent: 100.0125 }],
    [90, 0, 95, { kind: "unreachable", percent: null }],
    [90, 1e-10, 95, { kind: "unreachable", percent: null }],
  ])("achieved %d with %d left, target %d", (achieved, remaining, target, expected) => {
    const need = neededForTarget(summary(achieved, remaining), target);
    expect(need.kind).toBe(expected.kind);
    if ("percent" in expected && expected.percent !== null) {
      expect((need as { percent: number }).percent).toBeCloseTo(expected.percent, 9);
    } else {
      expect(need).toEqual(expected);
    }
  });

  it("tolerates rounding just above 100%", () => {
    expect(neededForTarget(summary(17, 80), 97 + 4e-10).kind).toBe("needed");
    expect(neededForTarget(summary(17, 80), 97 + 1e-8).kind).toBe("unreachable");
  });
});

describe("projections", () => {
  it("has no pace projection before any mark", () => {
    expect(projectAtPace(summary(0, 100))).toBeNull();
  });

  it("uses the course's current grade for a category without an average", () => {
    const r = computeGrades([cat(1, 40), cat(2, 60)], [a(1, 1, 3, 4), a(2, 1, null, 4), a(3, 2, null, 10)], POINTS);
    // category 1: 75% on half its weight, the other half at 75%; category 2 at the current 75%
    expect(r.current).toBeCloseTo(75, 12);
    expect(projectAtPace(r)).toBeCloseTo(75, 12);
    expect(projectWithAverage(r, 100)).toBeCloseTo(15 + 80, 12);
  });

  it("projects each category at its own average", () => {
    const r = computeGrades([cat(1, 50), cat(2, 50)], [a(1, 1, 10, 10), a(2, 1, null, 10), a(3, 2, 5, 10), a(4, 2, null, 10)], POINTS);
    // current 75; category 1 at 100, category 2 at 50
    expect(projectAtPace(r)).toBeCloseTo(50 + 25, 12);
  });
});

describe("categories without work", () => {
  const labs = cat(1, 20, 0, "Labs");
  const midterm = cat(2, 30, 0, "Midterm");
  const final = cat(3, 50, 0, "Final");
  const marked = [a(1, 1, 8, 10), a(2, 1, 9, 10)];
  it.each([
    ["two empty categories", [labs, midterm, final], marked, ["Midterm", "Final"], "Midterm and Final have no assessments yet, so their 80% of the grade counts as lost until one is added."],
    ["one empty category", [labs, midterm, final], [...marked, a(3, 2, null, 100)], ["Final"], "Final has no assessments yet, so its 50% of the grade counts as lost until one is added."],
    ["only excluded work", [labs, midterm], [...marked, a(3, 2, 50, 100, { excluded: true })], ["Midterm"], "Midterm has no assessments yet, so its 60% of the grade counts as lost until one is added."],
    ["every category with work", [labs, midterm], [...marked, a(3, 2, null, 100)], [], null],
    ["a weightless empty category", [labs, cat(2, 0, 0, "Bonus")], marked, [], null],
    ["the points scheme", [], [a(1, null, 8, 10)], [], null],
  ])("%s", (_what, categories, assessments, names, note) => {
    const result = computeGrades(categories, assessments, POINTS);
    const empty = categoriesWithoutWork(result);
    expect(empty.map((c) => c.name)).toEqual(names);
    expect(withoutWorkNote(empty)).toBe(note);
  });

  it("keeps the arithmetic: the empty categories' weight is neither secured nor still to come", () => {
    const result = computeGrades([labs, midterm, final], marked, POINTS);
    expect(result.achieved).toBeCloseTo(17, 12);
    expect(result.remainingWeight).toBeCloseTo(0, 12);
    expect(projectAtPace(result)).toBeCloseTo(17, 12);
  });

  it("names three categories with commas", () => {
    expect(withoutWorkNote([{ name: "A", normalizedWeight: 10 }, { name: "B", normalizedWeight: 10 }, { name: "C", normalizedWeight: 10.005 }])).toBe(
      "A, B and C have no assessments yet, so their 30.01% of the grade counts as lost until one is added.",
    );
  });
});
