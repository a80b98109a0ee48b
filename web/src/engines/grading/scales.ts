// Letter scales: a percentage's letter and grade points.
import { roundTo } from "./round";

export interface ScaleRow {
  min: number;
  letter: string;
  points: number;
}

/** A row as the scale editor holds it while being typed: numbers may still be missing. */
export interface ScaleRowInput {
  min: number | null | undefined;
  letter: string | null | undefined;
  points: number | null | undefined;
}

export type ScalePresetId = "nine" | "four" | "four33" | "twelve";

export interface ScalePreset {
  id: ScalePresetId;
  name: string;
  rows: readonly ScaleRow[];
}

export interface GradesSettings {
  preset: ScalePresetId | "custom" | string;
  custom: ScaleRowInput[] | null;
}

function rows(spec: string): ScaleRow[] {
  return spec.split(";").map((part) => {
    const [min, letter, points] = part.trim().split(" ");
    return { min: Number(min), letter: letter!, points: Number(points) };
  });
}

// Letters use the minus sign "−" (U+2212), not a hyphen.
export const SCALE_PRESETS: readonly ScalePreset[] = [
  {
    id: "nine",
    name: "9-point",
    rows: rows("90 A+ 9; 85 A 8; 80 A− 7; 77 B+ 6; 73 B 5; 70 B− 4; 65 C+ 3; 60 C 2; 50 D 1; 0 F 0"),
  },
  {
    id: "four",
    name: "4.0 scale",
    rows: rows(
      "90 A+ 4; 85 A 4; 80 A− 3.7; 77 B+ 3.3; 73 B 3; 70 B− 2.7; 67 C+ 2.3; 63 C 2; 60 C− 1.7; 57 D+ 1.3; 53 D 1; 50 D− 0.7; 0 F 0",
    ),
  },
  {
    id: "four33",
    name: "4.33 scale",
    rows: rows(
      "90 A+ 4.33; 85 A 4; 80 A− 3.67; 76 B+ 3.33; 72 B 3; 68 B− 2.67; 64 C+ 2.33; 60 C 2; 55 C− 1.67; 50 D 1; 0 F 0",
    ),
  },
  {
    id: "twelve",
    name: "12-point scale",
    rows: rows(
      "90 A+ 12; 85 A 11; 80 A− 10; 77 B+ 9; 73 B 8; 70 B− 7; 67 C+ 6; 63 C 5; 60 C− 4; 57 D+ 3; 53 D 2; 50 D− 1; 0 F 0",
    ),
  },
];

export const NINE_POINT_ROWS: readonly ScaleRow[] = SCALE_PRESETS[0]!.rows;

export const DEFAULT_GRADES_SETTINGS: GradesSettings = { preset: "nine", custom: null };

/** Highest minimum first; rows with equal minimums keep their order. */
export function sortScale(scale: readonly ScaleRow[]): ScaleRow[] {
  return [...scale].sort((a, b) => b.min - a.min);
}

export function maxPoints(scale: readonly ScaleRow[]): number {
  return scale.reduce((best, row) => Math.max(best, row.points), 0);
}

function isMissing(n: number | null | undefined): boolean {
  return n === null || n === undefined || !Number.isFinite(n);
}

/** The first problem of a scale, or null when it can be used. */
export function validateScale(scale: readonly ScaleRowInput[]): string | null {
  if (!Array.isArray(scale) || scale.length < 2) return "Add at least two letter grades.";
  for (const row of scale) {
    // Stored rows come back from JSON, so a damaged one must fail here rather than throw.
    if (typeof row !== "object" || row === null) return "Every row needs a letter.";
    if (typeof row.letter !== "string" || row.letter.trim() === "") return "Every row needs a letter.";
    if (isMissing(row.min) || row.min! < 0 || row.min! > 100) return "Percentages must be between 0 and 100.";
    if (isMissing(row.points) || row.points! < 0) return "Grade points can’t be negative.";
  }
  const mins = new Set<number>();
  for (const row of scale) {
    if (mins.has(row.min!)) return "Two rows start at the same percentage.";
    mins.add(row.min!);
  }
  if (!mins.has(0)) return "The lowest grade must start at 0%.";
  return null;
}

/** The scale in force: a valid custom scale, else the chosen preset, else the nine-point rows. */
export function activeScale(settings: Partial<GradesSettings> | null | undefined): ScaleRow[] {
  const preset = settings?.preset;
  const custom = settings?.custom;
  if (preset === "custom" && Array.isArray(custom) && validateScale(custom) === null) {
    return sortScale(custom as ScaleRow[]);
  }
  const found = SCALE_PRESETS.find((p) => p.id === preset);
  return sortScale(found ? found.rows : NINE_POINT_ROWS);
}

/** The row for a percentage; the letter follows the value as rounded for display. */
export function letterFor(percent: number, decimals: number, scale: readonly ScaleRow[] = NINE_POINT_ROWS): ScaleRow {
  const sorted = sortScale(scale);
  const x = roundTo(percent, decimals);
  return sorted.find((row) => x >= row.min) ?? sorted[sorted.length - 1]!;
}
