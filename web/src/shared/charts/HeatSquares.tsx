// One rounded square per day, shaded by how long was studied.
import { heatLevel } from "../../engines/insights/charts";
import { weekdayOf } from "../../lib/dates";
import "./charts.css";

export interface HeatDay {
  date: string;
  minutes: number;
}

/**
 * `byWeekday` lays the days out as weeks side by side, one row per weekday from Monday, so that a
 * long stretch reads as a calendar rather than wrapping wherever the width runs out.
 */
export function HeatSquares({ days, cell = 14, gap = 4, byWeekday = false }: { days: readonly HeatDay[]; cell?: number; gap?: number; byWeekday?: boolean }) {
  const studied = days.filter((d) => d.minutes > 0).length;
  const firstRow = byWeekday && days[0] ? ((weekdayOf(days[0].date) + 6) % 7) + 1 : undefined;
  const layout = byWeekday ? { gridTemplateRows: `repeat(7, ${cell}px)`, gridAutoColumns: `${cell}px` } : {};
  return (
    <div className={byWeekday ? "heat-squares weeks" : "heat-squares"} role="img" aria-label={`Study on ${studied} of the last ${days.length} days`} style={{ gap, ...layout }}>
      {days.map((d, i) => (
        <span
          key={d.date}
          data-level={heatLevel(d.minutes)}
          title={`${d.date}: ${d.minutes} min`}
          style={{ width: cell, height: cell, gridRowStart: i === 0 ? firstRow : undefined }}
        />
      ))}
    </div>
  );
}
