// The words at the top of Home: the greeting of the hour and the companion's one sentence about the
// day. Pure; durations are whole minutes.
import { formatMinutes } from "../../lib/dates";

/** The greeting for a local hour (0–23); the small hours still count as evening. */
export function greeting(hour: number): string {
  if (hour < 5) return "Good evening";
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

export function pageTitle(hour: number, name: string): string {
  const trimmed = name.trim();
  return trimmed ? `${greeting(hour)}, ${trimmed}` : greeting(hour);
}

export type CompanionMood = "idle" | "rest" | "happy" | "study";

export interface DayFacts {
  activeCourses: number;
  /** Minutes studied today. */
  studiedToday: number;
  /** Titles of the open assignments due today. */
  dueToday: readonly string[];
  overdue: number;
  /** Today's blocks still to do (neither done nor skipped): the figure beside the sentence counts the same. */
  stillPlanned: number;
  /** Open assignments due from today to a week ahead. */
  upcoming: number;
}

export interface CompanionLine {
  mood: CompanionMood;
  text: string;
}

/** The first rule that applies, in order of what matters most today. */
export function companionLine(f: DayFacts): CompanionLine {
  if (f.activeCourses === 0) return { mood: "rest", text: "Add your courses and I’ll help you keep track of what matters each day." };
  if (f.studiedToday >= 30) return { mood: "happy", text: `${formatMinutes(f.studiedToday)} of study today. That’s real progress.` };
  if (f.dueToday.length === 1) return { mood: "study", text: `“${f.dueToday[0]}” is due today.` };
  if (f.dueToday.length > 1) return { mood: "study", text: `${f.dueToday.length} things are due today — one at a time.` };
  if (f.overdue === 1) return { mood: "idle", text: "One item is past its date. Worth a quick look when you have a moment." };
  if (f.overdue > 1) return { mood: "idle", text: `${f.overdue} items are past their dates. Pick the easiest one first.` };
  if (f.stillPlanned === 1) return { mood: "study", text: "You have one study block planned today." };
  if (f.stillPlanned > 1) return { mood: "study", text: `You have ${f.stillPlanned} study blocks planned today.` };
  if (f.upcoming === 0) return { mood: "rest", text: "Nothing due this week. A short review now keeps things fresh later." };
  return { mood: "idle", text: f.upcoming === 1 ? "1 thing is due in the next seven days." : `${f.upcoming} things are due in the next seven days.` };
}
