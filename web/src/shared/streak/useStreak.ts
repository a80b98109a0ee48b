// The streak from the stored study minutes and reviews of the last 400 days, re-read when either
// changes, when a threshold changes or when the day turns.
import { useSettings } from "../../context";
import { aheadRead, useQuery } from "../../data";
import { reviewsByDayUpTo, studyMinutesForStreak } from "../../data/entities";
import { streakTracker, STREAK_WINDOW_DAYS, type StreakResult } from "../../engines/streak";
import { addDays, todayString } from "../../lib/dates";

export const STREAK_KEYS = ["study_sessions", "flashcard_reviews", "settings"] as const;

const streak = aheadRead("streak", STREAK_KEYS, (today: string, minMinutes: number, minCards: number) => async () => {
  const from = addDays(today, -STREAK_WINDOW_DAYS);
  // A day counts from `minCards` reviews on: the reviews of a day are counted no further.
  const [minutes, reviews] = await Promise.all([studyMinutesForStreak(from, today), reviewsByDayUpTo(from, today, minCards)]);
  return streakTracker(minutes, reviews, today, { minMinutes, minCards });
});

/** Starts the streak's read ahead of the page that shows it (a move to that page). */
export function readStreakAhead(today: string, { minMinutes, minCards }: { minMinutes: number; minCards: number }): void {
  streak.start(today, minMinutes, minCards);
}

/** The streak, or undefined until it has loaded. */
export function useStreak(): StreakResult | undefined {
  const { settings } = useSettings();
  const { minMinutes, minCards } = settings.streak;
  const today = todayString();
  const { data } = useQuery(
    streak.keys,
    streak.read(today, minMinutes, minCards),
    [today, minMinutes, minCards],
    streak.useTaken(today, minMinutes, minCards),
  );
  return data;
}
