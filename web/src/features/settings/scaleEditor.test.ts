import { describe, expect, it } from "vitest";
import { activeScale, SCALE_PRESETS, type GradesSettings, type ScaleRowInput } from "../../engines/grading/scales";
import {
  addGradeRow,
  canRemoveRow,
  chooseScale,
  customRows,
  editGradeRow,
  removeGradeRow,
  rowLabels,
  scaleChoice,
  scaleEdit,
  sortGradeRows,
  topPointsHint,
} from "./scaleEditor";

const PASS_FAIL: ScaleRowInput[] = [
  { min: 50, letter: "P", points: 1 },
  { min: 0, letter: "F", points: 0 },
];
const FOUR = SCALE_PRESETS.find((p) => p.id === "four")!.rows;

describe("choosing a scale", () => {
  it.each<[string, GradesSettings, string, GradesSettings]>([
    ["custom starts from the stored custom rows", { preset: "four", custom: PASS_FAIL }, "custom", { preset: "custom", custom: PASS_FAIL }],
    ["custom without stored rows copies the preset in force", { preset: "four", custom: null }, "custom", { preset: "custom", custom: [...FOUR] }],
    [
      "custom with damaged stored rows copies the preset in force",
      { preset: "four", custom: [{ min: 10, letter: "", points: 1 }] },
      "custom",
      { preset: "custom", custom: [...FOUR] },
    ],
    ["a preset keeps the stored custom rows", { preset: "custom", custom: PASS_FAIL }, "twelve", { preset: "twelve", custom: PASS_FAIL }],
  ])("%s", (_, grades, choice, expected) => {
    expect(chooseScale(grades, choice)).toEqual(expected);
  });

  it.each([
    [{ preset: "custom", custom: null }, "custom"],
    [{ preset: "four33", custom: null }, "four33"],
    [{ preset: "gone", custom: null }, "nine"],
  ])("the selector shows %j as %s", (grades, choice) => {
    expect(scaleChoice(grades)).toBe(choice);
  });

  it("names the top grade points of the scale in force", () => {
    expect(topPointsHint({ preset: "four33", custom: null })).toBe("GPA is shown out of 4.33.");
    expect(topPointsHint({ preset: "custom", custom: PASS_FAIL })).toBe("GPA is shown out of 1.");
    // An invalid stored custom scale never takes over: the nine-point default stays in force.
    expect(topPointsHint({ preset: "custom", custom: [{ min: 50, letter: "P", points: 1 }] })).toBe("GPA is shown out of 9.");
  });
});

describe("editing the custom rows", () => {
  it.each<[string, ScaleRowInput[], string | null]>([
    ["a valid scale", PASS_FAIL, null],
    ["an added empty row", addGradeRow(PASS_FAIL), "Every row needs a letter."],
    ["rows at 50 and 90 only", [{ min: 90, letter: "A", points: 4 }, { min: 50, letter: "D", points: 1 }], "The lowest grade must start at 0%."],
    ["a percentage above 100", editGradeRow(PASS_FAIL, 0, { min: 101 }), "Percentages must be between 0 and 100."],
    ["negative points", editGradeRow(PASS_FAIL, 1, { points: -1 }), "Grade points can’t be negative."],
    ["a cleared percentage", editGradeRow(PASS_FAIL, 0, { min: null }), "Percentages must be between 0 and 100."],
    ["two rows at one percentage", editGradeRow(PASS_FAIL, 0, { min: 0 }), "Two rows start at the same percentage."],
  ])("%s", (_, rows, problem) => {
    const edit = scaleEdit(rows);
    if (problem === null) {
      expect(edit).toEqual({ save: { preset: "custom", custom: rows }, message: null });
    } else {
      // Not saved: the stored scale, the last working one, stays in force.
      expect(edit).toEqual({ save: null, message: `${problem} Your last working scale is used until this is fixed.` });
    }
  });

  it("an invalid edit leaves the stored scale in force", () => {
    const stored: GradesSettings = { preset: "custom", custom: PASS_FAIL };
    const broken = editGradeRow(customRows(stored), 1, { min: 40 });
    expect(scaleEdit(broken).save).toBeNull();
    expect(activeScale(stored).map((r) => r.letter)).toEqual(["P", "F"]);
  });

  it("adds a row with no letter, no percentage and 0 points", () => {
    expect(addGradeRow(PASS_FAIL).at(-1)).toEqual({ letter: "", min: null, points: 0 });
  });

  it("keeps at least two rows", () => {
    expect(canRemoveRow(PASS_FAIL)).toBe(false);
    expect(removeGradeRow(PASS_FAIL, 0)).toEqual(PASS_FAIL);
    const three = addGradeRow(PASS_FAIL);
    expect(canRemoveRow(three)).toBe(true);
    expect(removeGradeRow(three, 0).map((r) => r.letter)).toEqual(["F", ""]);
  });

  it("cuts letters to four characters", () => {
    expect(editGradeRow(PASS_FAIL, 0, { letter: "Pass!" })[0]!.letter).toBe("Pass");
  });

  it("sorts by lowest percentage, highest first, dropping rows without one", () => {
    const rows: ScaleRowInput[] = [
      { min: 0, letter: "F", points: 0 },
      { min: null, letter: "X", points: 2 },
      { min: 70, letter: "B", points: 3 },
      { min: 85.5, letter: "A", points: 4 },
    ];
    expect(sortGradeRows(rows).map((r) => r.letter)).toEqual(["A", "B", "F"]);
  });

  it.each([
    ["B+", { min: "Lowest percentage for B+", points: "Grade points for B+", remove: "Remove B+" }],
    ["", { min: "Lowest percentage for this grade", points: "Grade points for this grade", remove: "Remove this grade" }],
  ])("labels the controls of row %j", (letter, labels) => {
    expect(rowLabels(letter)).toEqual({ letter: "Letter", ...labels });
  });
});
