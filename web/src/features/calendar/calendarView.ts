// The Calendar page's rules apart from the screen: the range and title of each view, the week grid's
// geometry and the move toast. Pure.
import { addDays, addMonths, dateFormats, minutesToTime, monthStart, weekStart } from "../../lib/dates";
import { compactTime, type CalendarItem } from "../../shared/calendar/items";
import { itemEnd } from "../../shared/calendar/layoutOverlaps";

export type CalendarView = "month" | "week";

/** One hour of the week grid, in px. */
export const HOUR_PX = 44;
/** The grid runs from 07:00 to 24:00. */
export const GRID_START = 420;
export const GRID_END = 1440;
export const GRID_HEIGHT = ((GRID_END - GRID_START) / 60) * HOUR_PX;
export const SNAP_MINUTES = 15;
export const LAST_SLOT = 1425;
export const MIN_BLOCK_PX = 20;
export const FIRST_HOUR_LABEL = 8;
export const LAST_HOUR_LABEL = 23;

export function calendarRange(view: CalendarView, anchor: string): { from: string; to: string; days: number } {
  const from = view === "week" ? weekStart(anchor) : weekStart(monthStart(anchor));
  const days = view === "week" ? 7 : 42;
  return { from, to: addDays(from, days - 1), days };
}

export function calendarTitle(view: CalendarView, anchor: string): string {
  if (view === "month") return dateFormats.month(anchor);
  const from = weekStart(anchor);
  const to = addDays(from, 6);
  return from.slice(0, 7) === to.slice(0, 7) ? `${dateFormats.short(from)} – ${Number(to.slice(8, 10))}` : `${dateFormats.short(from)} – ${dateFormats.short(to)}`;
}

/** Previous (−1) or next (+1): a week, or the first of the neighbouring month. */
export function stepAnchor(view: CalendarView, anchor: string, direction: 1 | -1): string {
  return view === "week" ? addDays(anchor, 7 * direction) : addMonths(anchor, direction);
}

/** A pointer's offset in a day column as minutes, snapped to 15 and kept inside 07:00–23:45. */
export function minutesAt(offsetPx: number): number {
  const raw = GRID_START + (offsetPx / HOUR_PX) * 60;
  const snapped = Math.floor(raw / SNAP_MINUTES) * SNAP_MINUTES;
  return Math.min(LAST_SLOT, Math.max(GRID_START, snapped));
}

export function blockTop(start: number): number {
  return (Math.max(GRID_START, start) - GRID_START) / 60 * HOUR_PX;
}

/** A block's height in px: only the part of its time that lies on the grid (07:00–24:00) is drawn. */
export function blockHeight(start: number, end: number): number {
  const from = Math.max(GRID_START, start);
  const to = Math.min(GRID_END, end);
  return Math.max(MIN_BLOCK_PX, ((to - from) / 60) * HOUR_PX - 2);
}

/**
 * Where an item's block ends on its day, in minutes: an event that goes on into a later day (shown
 * on its first day only) fills that day to midnight, rather than ending at its last day's clock time.
 */
export function drawnEnd(item: Pick<CalendarItem, "type" | "date" | "start" | "end" | "ref">): number {
  const endAt = item.type === "event" ? (item.ref as { endAt?: unknown } | null)?.endAt : null;
  if (typeof endAt === "string" && endAt.slice(0, 10) > item.date) return GRID_END;
  return itemEnd(item);
}

/** Where the time area scrolls to when the range changes: an hour before now, 17:00 at the latest. */
export function initialScroll(nowMinutes: number): number {
  return Math.max(0, (Math.min(nowMinutes / 60, 17) - 8) * HOUR_PX);
}

/** The time area's height, as the style sheet sets it (`.week-scroll`): max(360px, 100vh - 330px). */
export function timeAreaHeight(viewportHeight: number): number {
  return Math.max(360, viewportHeight - 330);
}

/**
 * The part of the grid (px from its top) that the time area shows when it opens: from where it
 * scrolls to (no lower than its last screenful), with a quarter hour either side for a page zoom's
 * rounding and a minute passing between drawing and scrolling.
 */
export function openingRange(nowMinutes: number, viewportHeight: number): { top: number; bottom: number } {
  const height = Math.min(GRID_HEIGHT, timeAreaHeight(viewportHeight));
  const top = Math.min(initialScroll(nowMinutes), GRID_HEIGHT - height);
  const spare = (SNAP_MINUTES / 60) * HOUR_PX;
  return { top: top - spare, bottom: top + height + spare };
}

export function clockLabel(minutes: number): string {
  return compactTime(dateFormats.time(minutesToTime(minutes)));
}

export function moveToast(title: string, date: string, minutes: number | null): string {
  return `Moved “${title}” to ${dateFormats.short(date)}` + (minutes === null ? "" : `, ${dateFormats.time(minutesToTime(minutes))}`);
}

export const SUBTITLE_FINE = "Drag items to reschedule. Classes, exams, deadlines and study sessions in one view.";
export const SUBTITLE_COARSE = "Classes, exams, deadlines and study sessions in one view. Tap a day to see its plan.";
