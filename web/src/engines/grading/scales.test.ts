import { describe, expect, it } from "vitest";
import {
  activeScale,
  letterFor,
  maxPoints,
  NINE_POINT_ROWS,
  SCALE_PRESETS,
  sortScale,
  validateScale,
  type ScaleRow,
  type ScaleRowInput,
} from "./scales";

const MINUS = "\u2212";

function letters(rows: readonly ScaleRow[]): string {
  return rows.map((r) => `${r.min} ${r.letter} ${r.points}`).join("; ");
}

describe("SCALE_PRESETS", () => {
  it("lists the presets in menu order with their rows", () => {
    expect(SCALE_PRESETS.map((p) => [p.id, p.name])).toEqual([
      ["nine", "9-point"],
      ["four", "4.0 scale"],
      ["four33", "4.33 scale"],
      ["twelve", "12-point scale"],
    ]);
    expect(letters(SCALE_PRESETS[0]!.rows)).toBe(
      `90 A+ 9; 85 A 8; 80 A${MINUS} 7; 77 B+ 6; 73 B 5; 70 B${MINUS} 4; 65 C+ 3; 60 C 2; 50 D 1; 0 F 0`,
    );
    expect(letters(SCALE_PRESETS[1]!.rows)).toBe(
      `90 A+ 4; 85 A 4; 80 A${MINUS} 3.7; 77 B+ 3.3; 73 B 3; 70 B${MINUS} 2.7; 67 C+ 2.3; 63 C 2; 60 C${MINUS} 1.7; 57 D+ 1.3; 53 D 1; 50 D${MINUS} 0.7; 0 F 0`,
    );
    expect(letters(SCALE_PRESETS[2]!.rows)).toBe(
      `90 A+ 4.33; 85 A 4; 80 A${MINUS} 3.67; 76 B+ 3.33; 72 B 3; 68 B${MINUS} 2.67; 64 C+ 2.33; 60 C 2; 55 C${MINUS} 1.67; 50 D 1; 0 F 0`,
    );
    expect(letters(SCALE_PRESETS[3]!.rows)).toBe(
      `90 A+ 12; 85 A 11; 80 A${MINUS} 10; 77 B+ 9; 73 B 8; 70 B${MINUS} 7; 67 C+ 6; 63 C 5; 60 C${MINUS} 4; 57 D+ 3; 53 D 2; 50 D${MINUS} 1; 0 F 0`,
    );
  });

  it("passes its own validation and never uses a hyphen for minus", () => {
    for (const preset of SCALE_PRESETS) {
      expect(validateScale(preset.rows)).toBeNull();
      expect(preset.rows.some((r) => r.letter.includes("-"))).toBe(false);
    }
  });

  it.each([
    ["nine", 9],
    ["four", 4],
    ["four33", 4.33],
    ["twelve", 12],
  ])("%s tops out at %d grade points", (id, points) => {
    expect(maxPoints(SCALE_PRESETS.find((p) => p.id === id)!.rows)).toBe(points);
  });

  it("has a floor of zero for maxPoints", () => {
    expect(maxPoints([])).toBe(0);
  });
});

describe("letterFor", () => {
  it.each([
    [89.95, 0, "A+"],
    [89.95, 1, "A+"],
    [89.94, 1, "A"],
    [89.4, 0, "A"],
    [90, 1, "A+"],
    [79.99, 2, "B+"],
    [79.995, 2, `A${MINUS}`],
    [49.5, 0, "D"],
    [0, 1, "F"],
    [-5, 1, "F"],
    [104, 1, "A+"],
  ])("%d at %d decimals is %s on the nine-point scale", (percent, decimals, letter) => {
    expect(letterFor(percent, decimals).letter).toBe(letter);
  });

  it("sorts the scale it is given and falls back to its lowest row", () => {
    const rows: ScaleRow[] = [
      { min: 50, letter: "P", points: 1 },
      { min: 90, letter: "H", points: 2 },
    ];
    expect(letterFor(95, 0, rows).letter).toBe("H");
    expect(letterFor(60, 0, rows).letter).toBe("P");
    expect(letterFor(10, 0, rows).letter).toBe("P");
  });
});

describe("validateScale", () => {
  const ok = (min: number | null, letter: string, points: number | null): ScaleRowInput => ({ min, letter, points });
  it.each([
    [[], "Add at least two letter grades."],
    [[ok(0, "F", 0)], "Add at least two letter grades."],
    [[ok(90, "A", 4), ok(0, " ", 0)], "Every row needs a letter."],
    [[ok(null, "A", 4), ok(0, "F", 0)], "Percentages must be between 0 and 100."],
    [[ok(101, "A", 4), ok(0, "F", 0)], "Percentages must be between 0 and 100."],
    [[ok(-1, "A", 4), ok(0, "F", 0)], "Percentages must be between 0 and 100."],
    [[ok(90, "A", -1), ok(0, "F", 0)], "Grade points can’t be negative."],
    [[ok(90, "A", null), ok(0, "F", 0)], "Grade points can’t be negative."],
    // row by row: the first row's problem wins over a later row's
    [[ok(90, "A", -1), ok(0, "", 0)], "Grade points can’t be negative."],
    [[ok(90, "A", 4), ok(90, "B", 3), ok(0, "F", 0)], "Two rows start at the same percentage."],
    [[ok(90, "A", 4), ok(50, "D", 1)], "The lowest grade must start at 0%."],
    [[ok(100, "A", 4), ok(0, "F", 0)], null],
    // damaged stored rows fail instead of throwing
    [[{ min: 90, letter: 5, points: 4 }, ok(0, "F", 0)], "Every row needs a letter."],
    [[null, ok(0, "F", 0)], "Every row needs a letter."],
    [{ length: 2 }, "Add at least two letter grades."],
  ])("%j → %j", (rows, expected) => {
    expect(validateScale(rows as unknown as ScaleRowInput[])).toBe(expected);
  });
});

describe("activeScale", () => {
  const custom: ScaleRow[] = [
    { min: 0, letter: "Fail", points: 0 },
    { min: 80, letter: "Distinction", points: 3 },
    { min: 50, letter: "Pass", points: 1 },
  ];

  it("uses a valid custom scale, sorted highest first", () => {
    expect(activeScale({ preset: "custom", custom }).map((r) => r.letter)).toEqual(["Distinction", "Pass", "Fail"]);
  });

  it.each([
    ["an invalid custom scale", { preset: "custom", custom: [custom[1]!, custom[2]!] }],
    ["custom without rows", { preset: "custom", custom: null }],
    ["damaged custom rows", { preset: "custom", custom: [null, { min: 0, letter: 7, points: 0 }] as unknown as ScaleRowInput[] }],
    ["an unknown preset", { preset: "ten", custom }],
    ["no settings", null],
  ])("falls back to the nine-point rows for %s", (_name, settings) => {
    expect(activeScale(settings)).toEqual(NINE_POINT_ROWS);
  });

  it("uses a chosen preset and ignores stored custom rows", () => {
    expect(activeScale({ preset: "twelve", custom })).toEqual(SCALE_PRESETS[3]!.rows);
  });

  it("keeps rows with equal minimums in their order when sorting", () => {
    const rows = [
      { min: 0, letter: "x", points: 0 },
      { min: 50, letter: "a", points: 1 },
      { min: 50, letter: "b", points: 2 },
    ];
    expect(sortScale(rows).map((r) => r.letter)).toEqual(["a", "b", "x"]);
  });
});
