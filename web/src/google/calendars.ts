// The app's calendars in Google: the main "Quillbee" calendar and one calendar per course, coloured
// exactly in the course's colour through the user's calendar list (events alone can only take one of
// Google's eleven colours).
import { parseHex } from "../engines/google";
import type { CourseCalendar } from "../settings";
import { failWith, googleErrorText, isGone, isSuccess, seg, type GoogleApi } from "./googleApi";

export const MAIN_CALENDAR_NAME = "Quillbee";
export const MAIN_CALENDAR_DESCRIPTION =
  "Deadlines, classes, study sessions and your daily plan from Quillbee. Managed by the app — changes here may be overwritten.";
export const COURSE_CALENDAR_DESCRIPTION =
  "Deadlines, classes and study sessions for this course from Quillbee. Managed by the app — changes here may be overwritten.";
export const COURSE_CALENDAR_PREFIX = "Quillbee · ";
/** What marks a calendar as the app's own when the calendar list is read back. */
export const MANAGED_MARK = "Managed by the app";
export const NEEDS_PERMISSION = "needs-permission";

const LIST_PAGE_SIZE = 250;
const MAX_LIST_PAGES = 10;

interface CalendarAnswer {
  id?: unknown;
}

async function createCalendar(api: GoogleApi, summary: string, description: string): Promise<string> {
  const answer = await api.fetch("POST", "/calendars", { summary, description, timeZone: api.timeZone });
  const id = (answer.json as CalendarAnswer | null)?.id;
  if (!isSuccess(answer.status) || typeof id !== "string" || id === "") failWith(answer);
  return id;
}

/** The main calendar's id: the stored one while Google still has it, else a new calendar. */
export async function ensureMainCalendar(api: GoogleApi, calendarId: string | null): Promise<string> {
  if (calendarId) {
    const answer = await api.fetch("GET", `/calendars/${seg(calendarId)}`);
    if (isSuccess(answer.status)) return calendarId;
    if (!isGone(answer.status)) failWith(answer);
  }
  return createCalendar(api, MAIN_CALENDAR_NAME, MAIN_CALENDAR_DESCRIPTION);
}

/** Black text on a light colour, white on a dark one (relative luminance of sRGB). */
export function foregroundFor(hex: string): "#000000" | "#ffffff" {
  const rgb = parseHex(hex)!;
  const [r, g, b] = rgb.map((c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  }) as [number, number, number];
  return 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.4 ? "#000000" : "#ffffff";
}

export type EnsuredCalendar = CourseCalendar & { recreated: boolean };

/**
 * The course's calendar under its current name and colour. A calendar the user deleted in Google is
 * created anew (recreated), and the caller then forgets its events so they are sent again. A
 * calendar list that refuses the colour leaves the calendar usable; the events then carry the
 * nearest Google colour instead.
 */
export async function ensureCourseCalendar(
  api: GoogleApi,
  existing: CourseCalendar | null,
  name: string,
  color: string,
): Promise<EnsuredCalendar> {
  let id: string | null = existing?.id || null;

  if (id && existing!.name !== name) {
    const answer = await api.fetch("PATCH", `/calendars/${seg(id)}`, { summary: name });
    if (isGone(answer.status)) id = null;
    else if (!isSuccess(answer.status)) failWith(answer);
  } else if (id && existing!.color === color && existing!.exact) {
    const answer = await api.fetch("GET", `/calendars/${seg(id)}`);
    if (isSuccess(answer.status)) return { ...existing!, recreated: false };
    if (isGone(answer.status)) id = null;
    else failWith(answer);
  }

  let justCreated = false;
  if (!id) {
    id = await createCalendar(api, name, COURSE_CALENDAR_DESCRIPTION);
    justCreated = true;
  }
  const recreated = justCreated && existing !== null;

  const result: EnsuredCalendar = { id, name, color, exact: false, colorError: null, recreated };
  if (/^#[0-9a-f]{6}$/i.test(color)) {
    const background = color.toLowerCase();
    const answer = await api.fetch("PATCH", `/users/me/calendarList/${seg(id)}?colorRgbFormat=true`, {
      backgroundColor: background,
      foregroundColor: foregroundFor(background),
    });
    if (isGone(answer.status) && !justCreated && existing !== null) {
      // The calendar is gone from the user's list: start over as if it had never been made.
      const fresh = await ensureCourseCalendar(api, null, name, color);
      return { ...fresh, recreated: true };
    }
    if (isSuccess(answer.status)) result.exact = true;
    else result.colorError = answer.status === 401 || answer.status === 403 ? NEEDS_PERMISSION : googleErrorText(answer);
  }
  return result;
}

export interface AppCalendar {
  id: string;
  summary: string;
}

interface CalendarListPage {
  items?: { id?: unknown; summary?: unknown; description?: unknown }[];
  nextPageToken?: unknown;
}

/**
 * The per-course calendars the app made, as the user's calendar list shows them (owner access, up to
 * ten pages); null when the token may not read the list.
 */
export async function listAppCalendars(api: GoogleApi): Promise<AppCalendar[] | null> {
  const found: AppCalendar[] = [];
  let pageToken: string | null = null;
  for (let page = 0; page < MAX_LIST_PAGES; page += 1) {
    const query = `minAccessRole=owner&maxResults=${LIST_PAGE_SIZE}${pageToken ? `&pageToken=${encodeURIComponent(pageToken)}` : ""}`;
    const answer = await api.fetch("GET", `/users/me/calendarList?${query}`);
    if (answer.status === 401 || answer.status === 403) return null;
    if (!isSuccess(answer.status)) failWith(answer);
    const body = (answer.json ?? {}) as CalendarListPage;
    for (const item of body.items ?? []) {
      if (typeof item.id !== "string" || typeof item.summary !== "string") continue;
      if (!item.summary.startsWith(COURSE_CALENDAR_PREFIX)) continue;
      if (typeof item.description !== "string" || !item.description.includes(MANAGED_MARK)) continue;
      found.push({ id: item.id, summary: item.summary });
    }
    pageToken = typeof body.nextPageToken === "string" && body.nextPageToken !== "" ? body.nextPageToken : null;
    if (!pageToken) break;
  }
  return found;
}

/** Deletes a calendar; one that is already gone counts as deleted. */
export async function deleteCalendar(api: GoogleApi, calendarId: string): Promise<void> {
  const answer = await api.fetch("DELETE", `/calendars/${seg(calendarId)}`);
  if (answer.status < 300 || isGone(answer.status)) return;
  failWith(answer);
}
