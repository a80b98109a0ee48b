// Rounding shared by every displayed percentage and every letter lookup.

/**
 * Rounds to d decimals with halves going up. The nudge of 2^−52 carries values such as 1.005,
 * stored just below the half, over it the way a person reading "1.005" expects.
 */
export function roundTo(x: number, d: number): number {
  const scale = 10 ** d;
  return Math.round((x + Number.EPSILON) * scale) / scale;
}

/** "85.0%" at one decimal: exactly d decimals, as the grade calculator writes it. */
export function fixedPercent(x: number, d: number): string {
  return `${roundTo(x, d).toFixed(d)}%`;
}

/** "85%": rounded to d decimals without trailing zeros, as course rows and tabs write it. */
export function shortPercent(x: number, d: number): string {
  return `${roundTo(x, d)}%`;
}
