// Today on one strip: classes and events solid, study blocks tinted, deadlines as pins, and a Now line.
import { memo } from "react";
import { useNavigation } from "../../context";
import { dateFormats, minutesToTime } from "../../lib/dates";
import type { TimelineLayout } from "../../engines/home/timelineLayout";
import { cls } from "../../ui";

const MIN_BAR_PX = 6;

/** "8:00 AM" → "8 AM", "14:00" → "14". */
function hourLabel(minutes: number): string {
  return dateFormats.time(minutesToTime(minutes)).replace(":00", "");
}

function clockLabel(minutes: number): string {
  return minutes >= 1440 ? dateFormats.time("23:59") : dateFormats.time(minutesToTime(minutes));
}

export const DayTimeline = memo(function DayTimeline({ layout }: { layout: TimelineLayout }) {
  const { navigate } = useNavigation();
  const empty = layout.bars.length === 0 && layout.pins.length === 0;
  const pinsTop = 22 + 30 * layout.lanes;
  return (
    <div className="day-timeline">
      <div className="timeline-head">
        <span className="muted">{empty ? "Nothing scheduled today." : "Classes, study blocks and deadlines today"}</span>
        <button type="button" className="link-btn" onClick={() => navigate({ name: "calendar" })}>
          Open calendar
        </button>
      </div>
      <div className="timeline-strip chart-anim" style={{ height: layout.height }}>
        {layout.hours.map((h) => (
          <div key={h.minutes} className="hour-line" style={{ left: `${h.left * 100}%` }}>
            {h.labelled && <span>{hourLabel(h.minutes)}</span>}
          </div>
        ))}
        {layout.bars.map((b, i) => {
          const color = b.color ?? (b.kind === "event" ? "var(--ink-3)" : "var(--accent)");
          return (
            <div
              key={b.key}
              className={cls("timeline-bar", b.kind, b.done && "done")}
              title={`${b.label}, ${clockLabel(b.start)}–${clockLabel(b.end)}`}
              style={{
                left: `${b.left * 100}%`,
                width: `max(${MIN_BAR_PX}px, ${b.width * 100}%)`,
                top: 22 + 30 * b.lane,
                ["--bar-color" as string]: color,
                animationDelay: `${i * 0.05}s`,
              }}
            >
              <span>{b.label}</span>
            </div>
          );
        })}
        {layout.pins.map((p) => (
          <div
            key={p.key}
            className={cls("timeline-pin", p.leftward && "leftward")}
            title={`Due: ${p.label}`}
            style={{ left: `${p.left * 100}%`, top: pinsTop, ["--pin-color" as string]: p.color ?? "var(--caramel)" }}
          >
            <span className="pin-dot" aria-hidden />
            <span className="pin-label">{p.label}</span>
          </div>
        ))}
        {layout.now !== null && (
          <div className="timeline-now" style={{ left: `${layout.now * 100}%` }}>
            <span>Now</span>
          </div>
        )}
      </div>
    </div>
  );
});
