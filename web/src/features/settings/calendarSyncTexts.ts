// The texts of the Calendar sync section that depend on the mirror's state.
import type { SyncCounts } from "../../google";
import { timeAgo } from "../../lib/relativeTime";
import type { CourseCalendar } from "../../settings/defaults";

export const CALENDAR_SYNC_TEXTS = {
  intro:
    "Quillbee adds its own “Quillbee” calendar to your Google account, so your deadlines, classes, study blocks and a daily plan show up in Google Calendar on your phone, with reminders.",
  turnOnLabel: "Sync to Google Calendar",
  turnOnHint: "Your Google account is connected. Turn on syncing to create the Quillbee calendar.",
  sharedLabel: "What’s shared",
  sharedHint: "Only titles, course codes, dates and times, class locations and your daily plan. Notes, grades and files stay private.",
  creating: "Creating your Quillbee calendar…",
  problemLabel: "Last sync had a problem",
  iphoneLabel: "On your iPhone",
  iphoneHint:
    "Install Google Calendar (or add your Google account in Settings › Calendar › Accounts) and make sure the “Quillbee” calendar is ticked. Reminders arrive as Google Calendar notifications.",
  whatGoes: "Only what you switch on here. Turning something off removes it from the Quillbee calendar; nothing in Quillbee is changed.",
  colours:
    "Each course gets its own calendar in Google in exactly the colour you picked for it. Change a course’s colour in Quillbee and Google follows on the next sync.",
  exactLabel: "Use your exact colours",
  exactHint:
    "Google needs one more permission to colour Quillbee’s calendars: managing your calendar list. Quillbee can then see your calendars’ names and colours, but still not your events. Until then, the closest Google colour is used.",
  reconnected: "Google reconnected. Updating colours…",
  stopLabel: "Stop syncing",
  stopHint:
    "Signs Quillbee out of Google. You can keep the Quillbee calendar in Google as it is, or remove it there too. Your Quillbee data isn’t touched either way.",
  disconnectTitle: "Disconnect Google Calendar?",
  disconnectText:
    "Quillbee will stop syncing and sign out of Google. Your Quillbee data isn’t touched. What should happen to the Quillbee calendar in Google?",
  removed: "Disconnected and removed Quillbee’s calendars from Google",
  kept: "Disconnected. Quillbee’s calendars stay in Google.",
} as const;

export const SYNC_SWITCHES = [
  { key: "deadlines", label: "Deadlines and exams", hint: "Assignments, quizzes, labs and exams with a due date." },
  { key: "classes", label: "Classes and events", hint: "Everything in your Quillbee calendar, with locations." },
  { key: "sessions", label: "Planned study sessions", hint: "Blocks you’ve planned, with a reminder 5 minutes before." },
  {
    key: "dailyPlan",
    label: "Daily plan",
    hint: "A short morning event for the next 7 days: what’s due, what to study, and exams coming up. Rebuilt as your plans change.",
  },
] as const;

export const DUE_REMINDER_OPTIONS: readonly { minutes: number | null; label: string }[] = [
  { minutes: null, label: "None" },
  { minutes: 10080, label: "1 week before" },
  { minutes: 2880, label: "2 days before" },
  { minutes: 1440, label: "1 day before" },
  { minutes: 180, label: "3 hours before" },
  { minutes: 120, label: "2 hours before" },
  { minutes: 60, label: "1 hour before" },
  { minutes: 30, label: "30 minutes before" },
];

export const CLASS_REMINDER_OPTIONS: readonly { minutes: number | null; label: string }[] = [
  { minutes: null, label: "None" },
  { minutes: 5, label: "5 minutes before" },
  { minutes: 10, label: "10 minutes before" },
  { minutes: 15, label: "15 minutes before" },
  { minutes: 30, label: "30 minutes before" },
];

const plural = (n: number) => (n === 1 ? "" : "s");

/** What a run the user asked for shows when it ends; null when it did not run. */
export function syncFeedback(counts: SyncCounts | null): { text: string; tone: "error" | "default" } | null {
  if (counts === null) return null;
  if (counts.failed > 0) return { text: `Synced with ${counts.failed} problem${plural(counts.failed)}. See below.`, tone: "error" };
  const changes = counts.created + counts.updated + counts.deleted;
  if (changes > 0) return { text: `Google Calendar updated (${changes} change${plural(changes)})`, tone: "default" };
  return { text: "Google Calendar is up to date", tone: "default" };
}

export function syncStatusHint(running: boolean, lastSyncAt: string | null, now: number = Date.now()): string {
  if (running) return "Syncing…";
  if (lastSyncAt) return `Last synced ${timeAgo(lastSyncAt, now)}. Updates a few seconds after you change something, and every 30 minutes.`;
  return "Not synced yet.";
}

/** Whether an error text asks the user to connect Google again. */
export function offersReconnect(error: string | null): boolean {
  return typeof error === "string" && /reconnect/i.test(error);
}

export function courseColourHint(entry: CourseCalendar | undefined, color: string): string {
  if (!entry) return "Created in Google once this course has something to show.";
  if (entry.exact) return (entry.color ?? "").toLowerCase() === color.toLowerCase() ? "Exact colour in Google" : "Updating colour…";
  if (entry.colorError === "needs-permission") return "Using the closest Google colour until you reconnect Google.";
  return "Google didn’t accept this colour, so events use the closest Google colour.";
}

/** The two deadline reminders as the selectors show them: the stored values in order, then "None". */
export function dueReminderSlots(values: readonly number[]): [number | null, number | null] {
  return [values[0] ?? null, values[1] ?? null];
}

/** The stored list after one selector changed; choosing None removes that entry. */
export function withDueReminder(values: readonly number[], slot: 0 | 1, minutes: number | null): number[] {
  const slots = dueReminderSlots(values);
  slots[slot] = minutes;
  return slots.filter((m): m is number => m !== null);
}
