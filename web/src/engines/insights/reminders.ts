// When a deadline reminder goes out. Each assignment with a lead time is reminded once: from its
// reminder moment until an hour after it was due a notification goes out; later than that it is only
// marked, so opening the app after a long break does not bring a burst of stale alerts. Pure: "now"
// comes in as epoch milliseconds; due moments are local.
//
// A mark is only as good as the clock that wrote it, and a mark later than now was written under a
// clock that ran fast. What that run did shows in where the mark lies: a reminder goes out only
// before the end of its window (an hour after it was due), so a mark before that end stands for a
// reminder that went out, and it is not given again when the clock is corrected (an hour fast after
// a dual boot). A mark after that end was only marked as long past (a clock set a year ahead): the
// reminder never went out, and it still does when its moment comes.

import { inLocalZone } from "../../lib/zoneFormat";

const MINUTE_MS = 60_000;
const LATE_GRACE_MS = 60 * MINUTE_MS;
const END_OF_DAY = "23:59";

export interface ReminderCandidate {
  dueDate: string;
  dueTime: string | null;
  reminderMinutes: number;
  /** When it was marked (UTC ISO text), or null. */
  remindedAt: string | null;
}

export interface ReminderDecision {
  notify: boolean;
  /** Whether to set `reminded_at` now. */
  mark: boolean;
}

/** The due moment in local time: its date at its time, or 23:59 without one. */
export function dueMoment(c: Pick<ReminderCandidate, "dueDate" | "dueTime">): Date {
  const [y, m, d] = c.dueDate.slice(0, 10).split("-").map(Number);
  const [hh, mm] = (c.dueTime ?? END_OF_DAY).split(":").map(Number);
  return new Date(y!, m! - 1, d!, hh ?? 23, mm ?? 59, 0, 0);
}

/**
 * Whether a mark stands for a reminder already given: it lies at or before now, or before the end of
 * the reminder's window (`windowEnd`, epoch ms).
 */
export function isReminded(remindedAt: string | null, now: number, windowEnd: number): boolean {
  if (remindedAt === null) return false;
  const at = Date.parse(remindedAt);
  // a mark that cannot be read is still a mark: better one missed reminder than one every minute
  return Number.isNaN(at) || at <= now || !(at >= windowEnd);
}

export function reminderDecision(c: ReminderCandidate, now: number): ReminderDecision {
  const due = dueMoment(c).getTime();
  if (isReminded(c.remindedAt, now, due + LATE_GRACE_MS)) return { notify: false, mark: false };
  if (Number.isNaN(due)) return { notify: false, mark: false };
  const remindAt = due - c.reminderMinutes * MINUTE_MS;
  if (now < remindAt) return { notify: false, mark: false };
  return { notify: now < due + LATE_GRACE_MS, mark: true };
}

const bodyFormat = inLocalZone(() => new Intl.DateTimeFormat(undefined, { weekday: "long", hour: "numeric", minute: "2-digit" }));

/** "Due {weekday} {time}" in the user's locale. */
export function reminderBody(due: Date, format: Intl.DateTimeFormat = bodyFormat()): string {
  return `Due ${format.format(due)}`;
}
