// One rounded square per day, shaded by how long was studied.
import { heatLevel } from "../../engines/insights/charts";
import "./charts.css";

export interface HeatDay {
  date: string;
  minutes: number;
}

export function HeatSquares({ days, cell = 14, gap = 4 }: { days: readonly HeatDay[]; cell?: number; gap?: number }) {
  const studied = days.filter((d) => d.minutes > 0).length;
  return (
    <div className="heat-squares" role="img" aria-label={`Study on ${studied} of the last ${days.length} days`} style={{ gap }}>
      {days.map((d) => (
        <span key={d.date} data-level={heatLevel(d.minutes)} title={`${d.date}: ${d.minutes} min`} style={{ width: cell, height: cell }} />
      ))}
    </div>
  );
}
