// The daily streak as a card (full size on Home and in Flashcards, compact on the Focus page) and as
// the small chip in page headers.
import { Flame, Snowflake } from "lucide-react";
import { useSettings } from "../../context";
import { DAY_STATUS_LABELS, type StreakResult } from "../../engines/streak";
import { weekdayOf } from "../../lib/dates";
import { cls } from "../../ui";
import { flameTone, saverCountText, saverProgressText, streakClosingLine } from "./streakTexts";
import { useStreak } from "./useStreak";
import "./streak.css";

const WEEKDAY_LETTERS = ["S", "M", "T", "W", "T", "F", "S"];

export function StreakCardView({ streak, compact = false }: { streak: StreakResult; compact?: boolean }) {
  const { settings } = useSettings();
  const tone = flameTone(streak);
  return (
    <section className={cls("panel panel-pad streak-card", compact && "compact")} aria-label="Daily streak">
      <div className="streak-head">
        <div className={cls("streak-flame", tone)} data-tone={tone}>
          <Flame size={compact ? 20 : 24} aria-hidden />
        </div>
        <div className="stack grow">
          <div className="streak-count display">
            {streak.current}-day <span className="muted">streak</span>
          </div>
          <div className="streak-sub faint">
            {`Best ${streak.best} · `}
            {streak.savers > 0 ? (
              <span className="streak-savers" title="A saver covers one missed day automatically">
                <Snowflake size={12} aria-hidden /> {saverCountText(streak.savers)}
              </span>
            ) : (
              saverProgressText(streak)
            )}
          </div>
        </div>
      </div>
      <ol className="streak-week">
        {streak.week.map((day) => (
          <li key={day.date} title={`${day.date}: ${DAY_STATUS_LABELS[day.status]}`} data-status={day.status}>
            <span className={cls("streak-dot", day.status)}>{day.status === "saved" && <Snowflake size={10} aria-hidden />}</span>
            <span className="streak-letter">{WEEKDAY_LETTERS[weekdayOf(day.date)]}</span>
          </li>
        ))}
      </ol>
      {!compact && <p className="streak-line muted">{streakClosingLine(streak, settings.streak)}</p>}
    </section>
  );
}

/** The streak card; nothing until the streak has loaded. */
export function StreakCard({ compact = false }: { compact?: boolean }) {
  const streak = useStreak();
  return streak ? <StreakCardView streak={streak} compact={compact} /> : null;
}

export function StreakChipView({ streak }: { streak: StreakResult }) {
  if (streak.current <= 0) return null;
  return (
    <span
      className={cls("chip streak-chip", streak.todayDone && "accent")}
      title={streak.todayDone ? "Today counts" : "Study today to keep it going"}
    >
      <Flame size={12} aria-hidden />
      {streak.current}
    </span>
  );
}

/** The small streak chip: shown only while a streak runs. */
export function StreakChip() {
  const streak = useStreak();
  return streak ? <StreakChipView streak={streak} /> : null;
}
