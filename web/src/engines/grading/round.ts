// Rounding shared by every displayed percentage and every letter lookup.

import { onFirstUse } from "../../lib/onFirstUse";

/**
 * Rounds to d decimals with halves going up. The nudge of 2^−52 carries values such as 1.005,
 * stored just below the half, over it the way a person reading "1.005" expects.
 */
export function roundTo(x: number, d: number): number {
  const scale = 10 ** d;
  return Math.round((x + Number.EPSILON) * scale) / scale;
}

/**
 * From here on a percentage is no plausible grade (it comes of a mistyped mark, 1e9 out of 10) and
 * is written short, so that it reads as huge at a glance and still fits where grades go.
 */
export const HUGE_PERCENT = 10_000;

const compact = onFirstUse(() => new Intl.NumberFormat("en-US", { notation: "compact", maximumFractionDigits: 1 }));

/** "10B", "12.3K"; past the trillions "1.0e+20". */
function hugeNumber(x: number): string {
  if (Number.isNaN(x)) return "—";
  if (!Number.isFinite(x)) return x > 0 ? "∞" : "−∞";
  return Math.abs(x) < 1e15 ? compact().format(x) : x.toExponential(1);
}

const isHuge = (x: number): boolean => !(Math.abs(x) < HUGE_PERCENT);

/** Points of the final grade ("17.0 / 100"): exactly d decimals. */
export function fixedNumber(x: number, d: number): string {
  return isHuge(x) ? hugeNumber(x) : roundTo(x, d).toFixed(d);
}

/** Points or percentages rounded to d decimals without trailing zeros. */
export function shortNumber(x: number, d: number): string {
  return isHuge(x) ? hugeNumber(x) : String(roundTo(x, d));
}

const withPercent = (text: string): string => (text === "—" ? text : `${text}%`);

/** "85.0%" at one decimal: exactly d decimals, as the grade calculator writes it. */
export function fixedPercent(x: number, d: number): string {
  return withPercent(fixedNumber(x, d));
}

/** "85%": rounded to d decimals without trailing zeros, as course rows and tabs write it. */
export function shortPercent(x: number, d: number): string {
  return withPercent(shortNumber(x, d));
}
