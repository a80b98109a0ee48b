import { describe, expect, it } from "vitest";
import { COURSE_COLORS, type Course } from "../../data/entities";
import {
  adoptStoredIds,
  categoryTotal,
  CATEGORY_NAME_ERROR,
  COURSE_NAME_ERROR,
  courseFormErrors,
  courseFormValid,
  courseNameErrors,
  defaultTerm,
  newCourseForm,
  nextCourseColor,
  restoreCourseDraft,
  storedCategories,
  totalIsOff,
  type CourseFormValues,
} from "./courseForm";
import { TARGET_ERROR, UNITS_ERROR, WEIGHT_ERROR } from "./numberChecks";

const form = (over: Partial<CourseFormValues> = {}): CourseFormValues => ({ ...newCourseForm([]), name: "Cell Biology", ...over });

describe("a new course", () => {
  it("picks the first unused palette colour, then cycles by count", () => {
    expect(nextCourseColor([])).toBe(COURSE_COLORS[0]);
    expect(nextCourseColor([{ color: COURSE_COLORS[0]!.toLowerCase() }, { color: COURSE_COLORS[2]! }])).toBe(COURSE_COLORS[1]);
    const all = COURSE_COLORS.map((color) => ({ color }));
    expect(nextCourseColor(all)).toBe(COURSE_COLORS[0]);
    expect(nextCourseColor([...all, { color: "#000000" }, { color: "#000000" }, { color: "#000000" }])).toBe(COURSE_COLORS[3]);
  });

  it("starts in the first active course's term", () => {
    expect(defaultTerm([{ term: "Old", archived: 1 }, { term: "Fall 2026", archived: 0 }])).toBe("Fall 2026");
    expect(defaultTerm([{ term: "Old", archived: 1 }])).toBe("");
  });

  it("starts with 1.5 units, no target, the next colour and that term", () => {
    const courses = [{ term: "Fall 2026", archived: 0, color: COURSE_COLORS[0]! }] as Course[];
    expect(newCourseForm(courses)).toEqual({
      code: "",
      name: "",
      term: "Fall 2026",
      instructor: "",
      credits: 1.5,
      color: COURSE_COLORS[1],
      targetGrade: null,
      syllabus: "",
    });
  });
});

describe("restoring a draft", () => {
  const blank = newCourseForm([]);
  it.each([
    ["nothing stored", null, null],
    ["a draft without fields", { cats: [] }, null],
    ["a draft without name or code", { f: { name: "  ", term: "Fall" } }, null],
  ])("restores nothing from %s", (_what, draft, expected) => {
    expect(restoreCourseDraft(draft, blank)).toBe(expected);
  });

  it("lays the fields over the defaults and brings the lines back as new ones", () => {
    const back = restoreCourseDraft({ f: { code: "BIOL 186" }, cats: [{ id: 7, name: "Labs", weight: 20, dropLowest: 1 }] }, blank);
    expect(back).toEqual({ form: { ...blank, code: "BIOL 186" }, cats: [{ id: null, name: "Labs", weight: 20, dropLowest: 1 }] });
    expect(restoreCourseDraft({ f: { name: "Bio" }, cats: "broken" }, blank)!.cats).toEqual([]);
  });
});

describe("refusals", () => {
  it.each([
    ["everything in order", form(), [{ name: "Labs", weight: 40 }], { credits: null, targetGrade: null, weights: null }, true],
    ["negative units", form({ credits: -1 }), [], { credits: UNITS_ERROR, targetGrade: null, weights: null }, false],
    ["a target of 150", form({ targetGrade: 150 }), [], { credits: null, targetGrade: TARGET_ERROR, weights: null }, false],
    ["a target of 100", form({ targetGrade: 100 }), [], { credits: null, targetGrade: null, weights: null }, true],
    ["a negative weight", form(), [{ name: "Labs", weight: -5 }], { credits: null, targetGrade: null, weights: WEIGHT_ERROR }, false],
    ["an empty weight", form(), [{ name: "Labs", weight: null }], { credits: null, targetGrade: null, weights: null }, true],
    ["no name", form({ name: " " }), [], { credits: null, targetGrade: null, weights: null }, false],
    ["a category without a name", form(), [{ name: "", weight: 10 }], { credits: null, targetGrade: null, weights: null }, false],
  ])("%s", (_what, values, cats, errors, valid) => {
    expect(courseFormErrors(values, cats)).toEqual(errors);
    expect(courseFormValid(values, cats)).toBe(valid);
  });

  it("names missing names only once they are to be shown", () => {
    const cats = [{ name: "" }];
    expect(courseNameErrors(form({ name: "" }), cats, false)).toEqual({ name: null, categories: null });
    expect(courseNameErrors(form({ name: "" }), cats, true)).toEqual({ name: COURSE_NAME_ERROR, categories: CATEGORY_NAME_ERROR });
  });
});

describe("categories", () => {
  it.each([
    [[], 0, true],
    [[{ weight: 20 }, { weight: 30 }, { weight: 50 }], 100, false],
    [[{ weight: 33.333 }, { weight: 33.333 }, { weight: 33.333 }], 100, false],
    [[{ weight: 40 }, { weight: null }], 40, true],
  ])("weights %j total %d (off: %s)", (cats, total, off) => {
    expect(categoryTotal(cats)).toBe(total);
    expect(totalIsOff(categoryTotal(cats))).toBe(off);
  });

  it("stores an empty weight as 0 and keeps the ids", () => {
    expect(storedCategories([{ id: 4, name: "Labs", weight: null, dropLowest: 1 }, { name: "Final", weight: 50, dropLowest: 0 }])).toEqual([
      { id: 4, name: "Labs", weight: 0, dropLowest: 1 },
      { id: null, name: "Final", weight: 50, dropLowest: 0 },
    ]);
  });

  it("gives new lines the stored ids by position, and leaves stored lines alone", () => {
    const lines = [{ id: 4, name: "Labs" }, { id: null, name: "Final" }, { id: null, name: "Extra" }];
    expect(adoptStoredIds(lines, [{ id: 4 }, { id: 9 }])).toEqual([
      { id: 4, name: "Labs" },
      { id: 9, name: "Final" },
      { id: null, name: "Extra" },
    ]);
  });
});
