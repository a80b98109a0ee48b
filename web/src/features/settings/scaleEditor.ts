// The rules of the grading-scale editor. A custom scale is stored only while it is valid, so the
// stored rows are always a working scale; rows being typed live in the editor until they are.

import {
  activeScale,
  maxPoints,
  SCALE_PRESETS,
  validateScale,
  type GradesSettings,
  type ScaleRow,
  type ScaleRowInput,
} from "../../engines/grading/scales";

export const CUSTOM_SCALE = "custom";
export const CUSTOM_SCALE_LABEL = "My school’s own…";
export const LETTER_MAX_LENGTH = 4;
export const MIN_SCALE_ROWS = 2;
export const LAST_WORKING_NOTE = " Your last working scale is used until this is fixed.";

export const SCALE_CHOICES: readonly { value: string; label: string }[] = [
  ...SCALE_PRESETS.map((p) => ({ value: p.id, label: p.name })),
  { value: CUSTOM_SCALE, label: CUSTOM_SCALE_LABEL },
];

function storedCustom(grades: GradesSettings): ScaleRow[] | null {
  return Array.isArray(grades.custom) && validateScale(grades.custom) === null ? (grades.custom as ScaleRow[]) : null;
}

/** The value the scale selector shows: the preset, or custom. */
export function scaleChoice(grades: GradesSettings): string {
  if (grades.preset === CUSTOM_SCALE) return CUSTOM_SCALE;
  return SCALE_PRESETS.some((p) => p.id === grades.preset) ? grades.preset : SCALE_PRESETS[0]!.id;
}

/**
 * The section after choosing in the selector. Custom starts from the stored custom rows, else from a
 * copy of the scale in force; a preset keeps the stored custom rows for later.
 */
export function chooseScale(grades: GradesSettings, choice: string): GradesSettings {
  if (choice === CUSTOM_SCALE) {
    const rows = storedCustom(grades) ?? activeScale(grades);
    return { preset: CUSTOM_SCALE, custom: rows.map((r) => ({ ...r })) };
  }
  return { preset: choice, custom: grades.custom };
}

/** The rows the custom editor starts with. */
export function customRows(grades: GradesSettings): ScaleRowInput[] {
  return (storedCustom(grades) ?? activeScale(grades)).map((r) => ({ ...r }));
}

/** "Add grade": a row with no letter, no percentage and 0 points. */
export function addGradeRow(rows: readonly ScaleRowInput[]): ScaleRowInput[] {
  return [...rows, { letter: "", min: null, points: 0 }];
}

export function canRemoveRow(rows: readonly ScaleRowInput[]): boolean {
  return rows.length > MIN_SCALE_ROWS;
}

export function removeGradeRow(rows: readonly ScaleRowInput[], index: number): ScaleRowInput[] {
  if (!canRemoveRow(rows)) return [...rows];
  return rows.filter((_, i) => i !== index);
}

export function editGradeRow(rows: readonly ScaleRowInput[], index: number, patch: Partial<ScaleRowInput>): ScaleRowInput[] {
  return rows.map((row, i) => {
    if (i !== index) return row;
    const next = { ...row, ...patch };
    if (typeof next.letter === "string") next.letter = next.letter.slice(0, LETTER_MAX_LENGTH);
    return next;
  });
}

function hasPercent(row: ScaleRowInput): boolean {
  return typeof row.min === "number" && Number.isFinite(row.min);
}

/** "Sort": the rows that have a percentage, highest first (equal ones keep their order). */
export function sortGradeRows(rows: readonly ScaleRowInput[]): ScaleRowInput[] {
  return rows.filter(hasPercent).sort((a, b) => (b.min as number) - (a.min as number));
}

export interface ScaleEdit {
  /** The section to save, or null when the rows are not a working scale. */
  save: GradesSettings | null;
  /** What the editor shows in red, or null. */
  message: string | null;
}

/** What an edit of the custom rows leads to: saved when valid, else the problem and nothing saved. */
export function scaleEdit(rows: readonly ScaleRowInput[]): ScaleEdit {
  const problem = validateScale(rows);
  if (problem !== null) return { save: null, message: problem + LAST_WORKING_NOTE };
  return { save: { preset: CUSTOM_SCALE, custom: rows.map((r) => ({ min: r.min, letter: r.letter, points: r.points })) }, message: null };
}

/** The hint of the "Scale" row. */
export function topPointsHint(grades: GradesSettings): string {
  return `GPA is shown out of ${maxPoints(activeScale(grades))}.`;
}

/** Accessible names of one editable row's controls. */
export function rowLabels(letter: string | null | undefined): { letter: string; min: string; points: string; remove: string } {
  const name = letter && letter.trim() !== "" ? letter : "this grade";
  return {
    letter: "Letter",
    min: `Lowest percentage for ${name}`,
    points: `Grade points for ${name}`,
    remove: `Remove ${name}`,
  };
}
