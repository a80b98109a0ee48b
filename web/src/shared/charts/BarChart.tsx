// Bars side by side, optionally stacked by segment, on a scale with headroom and an optional goal line.
import { barHeight, barScale, segmentHeight } from "../../engines/insights/charts";
import { cls } from "../../ui";
import "./charts.css";

export interface BarSegment {
  label: string;
  value: number;
  color: string;
}

export interface Bar {
  key: string;
  label: string;
  value: number;
  highlight?: boolean;
  segments?: readonly BarSegment[];
}

export interface BarChartProps {
  bars: readonly Bar[];
  height?: number;
  format?: (value: number) => string;
  goal?: number;
  goalLabel?: string;
}

export function BarChart({ bars, height = 140, format = String, goal = 0, goalLabel }: BarChartProps) {
  const top = barScale(
    bars.map((b) => b.value),
    goal,
  );
  return (
    <div className="bar-chart chart-anim">
      <div className="bars" style={{ height }}>
        {bars.map((b, i) => {
          const px = barHeight(b.value, top, height);
          const stacked = b.segments && b.segments.length > 0;
          return (
            <div key={b.key} className="bar-slot" role="img" aria-label={`${b.label}: ${format(b.value)}`}>
              {px > 0 && (
                <>
                  <span className="bar-value" style={{ bottom: px + 2 }}>
                    {format(b.value)}
                  </span>
                  <div className={cls("bar", b.highlight && "highlight", stacked && "stacked")} style={{ height: px, animationDelay: `${i * 0.03}s` }}>
                    {stacked &&
                      b.segments!.map((s) =>
                        s.value > 0 ? (
                          <span key={s.label} title={`${s.label}: ${format(s.value)}`} style={{ height: segmentHeight(s.value, b.value, px), background: s.color, flex: "none" }} />
                        ) : null,
                      )}
                  </div>
                </>
              )}
            </div>
          );
        })}
        {goal > 0 && (
          <div className="goal" style={{ bottom: (goal / top) * height }} aria-hidden>
            {goalLabel && <span>{goalLabel}</span>}
          </div>
        )}
      </div>
      <div className="labels" aria-hidden>
        {bars.map((b) => (
          <span key={b.key} className={cls(b.highlight && "highlight")}>
            {b.label}
          </span>
        ))}
      </div>
    </div>
  );
}
