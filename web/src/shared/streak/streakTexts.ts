// The streak card's sentences.
import type { StreakResult, StreakThresholds } from "../../engines/streak";

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** What follows "Best {best} · " when no saver is held. */
export function saverProgressText(streak: Pick<StreakResult, "nextSaverIn">): string {
  return streak.nextSaverIn === null ? "7 days in a row earns a saver" : `saver in ${plural(streak.nextSaverIn, "day", "days")}`;
}

export function saverCountText(savers: number): string {
  return plural(savers, "saver", "savers");
}

export function streakClosingLine(streak: Pick<StreakResult, "todayDone" | "current">, t: StreakThresholds): string {
  if (streak.todayDone) return "Today counts. Nice work!";
  const ask = `Study ${t.minMinutes} min or review ${t.minCards} flashcards today`;
  return streak.current > 0 ? `${ask} to keep it going.` : `${ask} to start a streak.`;
}

/** The flame tile's look: plain, warm while a running streak waits for today, lit once today counts. */
export function flameTone(streak: Pick<StreakResult, "todayDone" | "current">): "plain" | "warm" | "lit" {
  if (streak.todayDone) return "lit";
  return streak.current > 0 ? "warm" : "plain";
}
