// Figures and phrases about the day's review, shared by the Flashcards page and Home.
import { daysBetween, localDateString } from "../../lib/dates";
import { inLocalZone } from "../../lib/zoneFormat";

/** Seconds a review takes on average, by kind: the estimate behind "about N min". */
const SECONDS_PER_DUE = 8;
const SECONDS_PER_NEW = 20;

/** Minutes the day's review is likely to take; at least 1. */
export function reviewMinutes(due: number, newCount: number): number {
  return Math.max(1, Math.round((SECONDS_PER_DUE * due + SECONDS_PER_NEW * newCount) / 60));
}

const shortDate = inLocalZone(() => new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric" }));

/** When the next card is due, from `now`: "now", "in 5 min", "in 3 h", "tomorrow", "in 4 days" or a short date. */
export function nextDueText(nextDue: string, now: Date): string {
  const at = new Date(Date.parse(nextDue));
  const ms = at.getTime() - now.getTime();
  if (!(ms > 0)) return "now";
  const minutes = Math.round(ms / 60_000);
  if (minutes < 60) return `in ${Math.max(1, minutes)} min`;
  const hours = ms / 3_600_000;
  if (hours < 20) return `in ${Math.round(hours)} h`;
  const days = daysBetween(localDateString(now), localDateString(at));
  if (days <= 0) return `in ${Math.round(hours)} h`;
  if (days === 1) return "tomorrow";
  if (days < 7) return `in ${days} days`;
  return shortDate().format(at);
}
