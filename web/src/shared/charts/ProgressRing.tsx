// A ring filled clockwise from 12 o'clock to a share (0–1), with anything in its middle.
import type { ReactNode } from "react";
import "./charts.css";

export interface ProgressRingProps {
  /** 0…1, or null for an empty track. */
  value: number | null;
  size?: number;
  stroke?: number;
  color?: string;
  track?: string;
  /** With a label the ring is an image with that name. */
  label?: string;
  children?: ReactNode;
}

export function ProgressRing({ value, size = 44, stroke = 4.5, color = "var(--accent)", track = "var(--tint-strong)", label, children }: ProgressRingProps) {
  const r = (size - stroke) / 2;
  const full = 2 * Math.PI * r;
  const share = value === null ? null : Math.min(1, Math.max(0, value));
  return (
    <span className="chart-ring chart-anim" style={{ width: size, height: size }} {...(label ? { role: "img", "aria-label": label } : {})}>
      <svg width={size} height={size} aria-hidden>
        <circle cx={size / 2} cy={size / 2} r={r} fill="none" stroke={track} strokeWidth={stroke} />
        {/* A round cap on an empty arc would still paint a dot. */}
        {share !== null && share > 0 && (
          <circle
            className="ring-arc"
            cx={size / 2}
            cy={size / 2}
            r={r}
            fill="none"
            stroke={color}
            strokeWidth={stroke}
            strokeLinecap="round"
            strokeDasharray={full}
            strokeDashoffset={full * (1 - share)}
            style={{ ["--ring-full" as string]: full }}
          />
        )}
      </svg>
      {children}
    </span>
  );
}
