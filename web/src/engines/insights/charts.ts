// The scales of the small charts. Pure: values in the chart's own unit (minutes for study), heights in
// CSS pixels.

/** A little headroom above the largest of 1, the goal and every value, so the top bar never touches the edge. */
export function barScale(values: readonly number[], goal = 0): number {
  let top = Math.max(1, goal);
  for (const v of values) if (v > top) top = v;
  return 1.08 * top;
}

/** A bar's height: in proportion to the scale, at least 3 px for any value above 0, 0 otherwise. */
export function barHeight(value: number, top: number, height: number): number {
  if (!(value > 0)) return 0;
  return Math.max(3, (value / top) * height);
}

/** A stacked part's height: in proportion within its bar, at least 2 px when above 0. */
export function segmentHeight(value: number, barTotal: number, barPx: number): number {
  if (!(value > 0) || !(barTotal > 0)) return 0;
  return Math.max(2, (value / barTotal) * barPx);
}

export type HeatLevel = 0 | 1 | 2 | 3;

/** 0 minutes → 0; under 30 → 1; under 75 → 2; 75 or more → 3. */
export function heatLevel(minutes: number): HeatLevel {
  if (!(minutes > 0)) return 0;
  if (minutes < 30) return 1;
  if (minutes < 75) return 2;
  return 3;
}

/** A line chart's y for a value 0–100, in a 0–100 box with 0 at the top. */
export function lineY(value: number): number {
  return 100 - Math.min(100, Math.max(0, value));
}

/** x positions 0–100 spread evenly; a single point sits in the middle. */
export function lineXs(count: number): number[] {
  if (count === 1) return [50];
  return Array.from({ length: count }, (_, i) => (i / (count - 1)) * 100);
}
