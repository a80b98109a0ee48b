// Values 0–100 joined by a line over evenly spread points, with hairlines at 0, 50 and 100.
import { lineXs, lineY } from "../../engines/insights/charts";
import "./charts.css";

export interface LinePoint {
  label: string;
  value: number;
}

export function LineChart({ points, height = 120 }: { points: readonly LinePoint[]; height?: number }) {
  if (points.length === 0) return null;
  const xs = lineXs(points.length);
  const coords = points.map((p, i) => `${xs[i]},${lineY(p.value)}`).join(" ");
  return (
    <div className="line-chart chart-anim">
      <svg viewBox="0 0 100 100" preserveAspectRatio="none" style={{ height }} aria-hidden>
        {[0, 50, 100].map((y) => (
          <line key={y} className="hairline" x1={0} x2={100} y1={y} y2={y} vectorEffect="non-scaling-stroke" />
        ))}
        <polyline className="line" points={coords} pathLength={1} vectorEffect="non-scaling-stroke" />
        {points.map((p, i) => (
          <circle key={i} cx={xs[i]} cy={lineY(p.value)} r={1.6} vectorEffect="non-scaling-stroke">
            <title>{`${p.label}: ${Math.round(p.value)}%`}</title>
          </circle>
        ))}
      </svg>
      <div className="ends">
        <span>{points[0]!.label}</span>
        {points.length > 1 && <span>{points.at(-1)!.label}</span>}
      </div>
    </div>
  );
}
