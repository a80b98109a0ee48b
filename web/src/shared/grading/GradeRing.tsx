// A ring in the course colour filled to the grade, with the letter inside.
import { shortPercent } from "../../engines/grading/round";
import { letterFor, type ScaleRow } from "../../engines/grading/scales";
import "./grades.css";

export function GradeRing({
  grade,
  decimals,
  color,
  scale,
  size = 40,
}: {
  grade: number | null;
  decimals: number;
  color: string;
  scale: readonly ScaleRow[];
  size?: number;
}) {
  const stroke = Math.max(3, Math.round(size / 10));
  const r = (size - stroke) / 2;
  const circumference = 2 * Math.PI * r;
  const value = grade === null ? 0 : Math.max(0, Math.min(1, grade / 100));
  return (
    <span
      className="grade-ring"
      role="img"
      aria-label={grade === null ? "No marks yet" : shortPercent(grade, decimals)}
      style={{ width: size, height: size }}
    >
      <svg width={size} height={size} aria-hidden>
        <circle cx={size / 2} cy={size / 2} r={r} fill="none" stroke="var(--tint-strong)" strokeWidth={stroke} />
        {/* A round cap on an empty arc would still paint a dot of the course colour. */}
        {value > 0 && (
          <circle
            className="ring-value"
            cx={size / 2}
            cy={size / 2}
            r={r}
            fill="none"
            stroke={color}
            strokeWidth={stroke}
            strokeLinecap="round"
            strokeDasharray={`${circumference * value} ${circumference}`}
          />
        )}
      </svg>
      <span className="ring-label" aria-hidden>
        {grade === null ? "—" : letterFor(grade, decimals, scale).letter}
      </span>
    </span>
  );
}
