// One line per row with its value, over a bar as long as its share of the largest value.
import "./charts.css";

export interface BarRow {
  key: string;
  label: string;
  value: number;
  color: string;
}

export function BarList({ rows, format = String }: { rows: readonly BarRow[]; format?: (value: number) => string }) {
  const largest = Math.max(1, ...rows.map((r) => r.value));
  return (
    <ul className="bar-list chart-anim">
      {rows.map((r, i) => (
        <li key={r.key}>
          <div className="row-head">
            <span className="dot" style={{ background: r.color }} aria-hidden />
            <span className="label">{r.label}</span>
            <span className="value">{format(r.value)}</span>
          </div>
          <div className="track" aria-hidden>
            <div className="fill" style={{ width: `${(Math.max(0, r.value) / largest) * 100}%`, background: r.color, animationDelay: `${i * 0.05}s` }} />
          </div>
        </li>
      ))}
    </ul>
  );
}
