// One thing shown on a calendar day: an event, an assignment's due date or a planned study session.

export type CalendarItemType = "event" | "assignment" | "session";

export interface CalendarItem<R = unknown> {
  type: CalendarItemType;
  id: number;
  /** YYYY-MM-DD */
  date: string;
  /** Minutes after midnight; null for all-day and untimed items. */
  start: number | null;
  end: number | null;
  title: string;
  color: string;
  /** The source row. */
  ref: R;
  /** Done assignments and sessions are drawn faded. */
  done?: boolean;
}

/** "type-id": unique across the three sources. */
export function itemKey(item: Pick<CalendarItem, "type" | "id">): string {
  return `${item.type}-${item.id}`;
}

const TYPE_ORDER: Record<CalendarItemType, number> = { event: 0, assignment: 1, session: 2 };

/** By start (untimed first); equal starts keep the order events, assignments, sessions. */
export function sortItems<T extends CalendarItem>(items: readonly T[]): T[] {
  return [...items].sort((a, b) => (a.start ?? -1) - (b.start ?? -1) || TYPE_ORDER[a.type] - TYPE_ORDER[b.type]);
}

/** A start time in the local clock format with ":00" dropped ("5 PM", "9:30 AM"). */
export function compactTime(formatted: string): string {
  return formatted.replace(/:00(?=\D|$)/, "");
}

/** Colours of items whose row has no course. */
export const EVENT_COLOR = "var(--ink-3)";
export const ASSIGNMENT_COLOR = "var(--caramel)";
export const SESSION_COLOR = "var(--accent)";
/** A session without planned minutes fills half an hour. */
export const DEFAULT_SESSION_MINUTES = 30;

export const EVENT_KIND_LABELS = {
  class: "Class",
  exam: "Exam",
  event: "Event",
  office_hours: "Office hours",
} as const;
export type EventKindName = keyof typeof EVENT_KIND_LABELS;
export const EVENT_KINDS = Object.keys(EVENT_KIND_LABELS) as EventKindName[];
