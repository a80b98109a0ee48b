// The numbers the course and assignment editors and the grade calculator accept. A value outside
// its range is refused with a message and left as typed; nothing here quietly changes it.

import { LARGEST_MARK } from "../../engines/grading/gradeMath";

export const MARK_ERROR = "Marks can’t be negative, and the maximum must be above zero.";
/** No course marks one assessment out of more; beyond it the grade arithmetic overflows. */
// Grouped by thousands as en-US writes it, without making a number formatter as the module loads.
const largestMarkText = String(LARGEST_MARK).replace(/\B(?=(\d{3})+$)/g, ",");
export const MARK_TOO_LARGE = `Marks can’t be more than ${largestMarkText}.`;
export const MINUTES_ERROR = "The estimate can’t be negative.";
export const UNITS_ERROR = "Units can’t be negative.";
export const WEIGHT_ERROR = "Category weights can’t be negative.";
export interface PercentRange {
  min: number;
  max: number;
}
/** The course's target grade in the course editor, in percent. */
export const TARGET_RANGE: PercentRange = { min: 0, max: 100 };
/** The grade calculator's target and assumed average, which leave room for extra credit. */
export const CALCULATOR_RANGE: PercentRange = { min: 0, max: 110 };
export const TARGET_ERROR = rangeText("a target", TARGET_RANGE);

function rangeText(what: string, range: PercentRange): string {
  return `Enter ${what} between ${range.min} and ${range.max}%.`;
}

const outside = (value: number | null, range: PercentRange): boolean =>
  value !== null && (value < range.min || value > range.max);

const isNegative = (value: number | null): boolean => value !== null && value < 0;

/**
 * How far a mark may go above its maximum: extra credit is real, but a mark beyond twice the
 * maximum (200 %) is a slip of the keyboard, and would rule the course's grade on its own.
 */
export const MARK_LIMIT_TIMES_MAX = 2;
export const MARK_TOO_HIGH = "A mark can’t be more than twice its maximum.";

/** A mark: none, or 0 and more, up to twice its maximum when that is known (extra credit allowed). */
export function earnedError(earned: number | null, possible: number | null = null): string | null {
  if (isNegative(earned)) return MARK_ERROR;
  if (earned !== null && possible !== null && possible > 0 && earned > possible * MARK_LIMIT_TIMES_MAX) return MARK_TOO_HIGH;
  if (earned !== null && earned > LARGEST_MARK) return MARK_TOO_LARGE;
  return null;
}

/** A maximum: none, or above zero. */
export function possibleError(possible: number | null): string | null {
  if (possible !== null && possible > LARGEST_MARK) return MARK_TOO_LARGE;
  return possible !== null && possible <= 0 ? MARK_ERROR : null;
}

/** The refusal of a mark as the grade calculator takes it (both halves together), or null. */
export function markError(earned: number | null, possible: number | null): string | null {
  return possibleError(possible) ?? earnedError(earned, possible);
}

export function markIsValid(earned: number | null, possible: number | null): boolean {
  return markError(earned, possible) === null;
}

export function minutesError(minutes: number | null): string | null {
  return isNegative(minutes) ? MINUTES_ERROR : null;
}

export function unitsError(units: number | null): string | null {
  return isNegative(units) ? UNITS_ERROR : null;
}

export function weightError(weight: number | null): string | null {
  return isNegative(weight) ? WEIGHT_ERROR : null;
}

export function targetError(target: number | null, range: PercentRange = TARGET_RANGE): string | null {
  return outside(target, range) ? rangeText("a target", range) : null;
}

export function averageError(average: number | null, range: PercentRange = CALCULATOR_RANGE): string | null {
  return outside(average, range) ? rangeText("an average", range) : null;
}
