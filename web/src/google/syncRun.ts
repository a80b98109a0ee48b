// One run of the Google Calendar mirror: make sure the calendars exist, compute what Google should
// hold, send the difference in batches and record each batch's results in one transaction.
import { addDays, todayString } from "../lib/dates";
import { errorMessage, invalidate } from "../data";
import {
  calendarsWithSyncRows,
  forgetCalendarRows,
  googleSyncDelete,
  googleSyncUpsert,
  listAllCourses,
  listAssignments,
  listEvents,
  listGoogleSyncRows,
  saveGoogleSyncBatch,
  utcNow,
  type Assignment,
} from "../data/entities";
import type { Statement } from "../data";
import {
  courseCalendarKey,
  courseLabel,
  diffEvents,
  mirrorWindow,
  wantedEvents,
  type EventOp,
  type MirrorModel,
  type MirrorSession,
  type SuggestedBlock,
} from "../engines/google";
import { loadSettings, saveSection, type AppSettings, type CourseCalendar } from "../settings";
import { COURSE_CALENDAR_PREFIX, deleteCalendar, ensureCourseCalendar, ensureMainCalendar, listAppCalendars } from "./calendars";
import { applyEventOps } from "./eventOps";
import { createGoogleApi, type GoogleApi, type GoogleApiOptions } from "./googleApi";

export const BATCH_SIZE = 40;
/** How far back and ahead study sessions are read (the planner's own span). */
const SESSION_SPAN_DAYS = 120;

export interface SyncCounts {
  created: number;
  updated: number;
  deleted: number;
  failed: number;
}

export type GoogleSettings = AppSettings["google"];

/** What the planner needs to suggest study blocks for the daily plan. */
export interface SuggestionInput {
  today: string;
  nowMinutes: number;
  assignments: readonly Assignment[];
  sessions: readonly MirrorSession[];
  availability: AppSettings["planner"];
}

/** Where the run gets what other modules own: the token, the study sessions, the planner. */
export interface GoogleSyncSources extends GoogleApiOptions {
  /** Sessions that are not deleted (and pass the course filter) whose day lies from … to. */
  readStudySessions(from: string, to: string): Promise<readonly MirrorSession[]>;
  /** The planner's blocks from today over 8 days; without it the daily plan suggests nothing. */
  suggestStudy?(input: SuggestionInput): Promise<readonly SuggestedBlock[]> | readonly SuggestedBlock[];
  now?: () => Date;
}

/** Re-reads the settings and writes the whole section, so a change made meanwhile is kept. */
async function saveGoogle(patch: Partial<GoogleSettings>): Promise<void> {
  const fresh = await loadSettings();
  await saveSection("google", { ...fresh.google, ...patch });
}

function byText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

async function loadModel(
  sources: GoogleSyncSources,
  settings: AppSettings,
  at: Date,
  timeZone: string,
): Promise<Omit<MirrorModel, "exactColorCourses">> {
  const today = todayString(at);
  const nowMinutes = at.getHours() * 60 + at.getMinutes();
  const window = mirrorWindow(today);
  const [courses, assignments, events, sessions] = await Promise.all([
    listAllCourses(),
    listAssignments(),
    listEvents(window.from, window.to),
    sources.readStudySessions(addDays(today, -SESSION_SPAN_DAYS), addDays(today, SESSION_SPAN_DAYS)),
  ]);
  const suggestions =
    settings.google.dailyPlan && sources.suggestStudy
      ? await sources.suggestStudy({ today, nowMinutes, assignments, sessions, availability: settings.planner })
      : [];
  return {
    courses,
    assignments,
    events,
    sessions,
    suggestions,
    today,
    nowMinutes,
    timeZone,
    google: { ...settings.google, classReminder: settings.google.classReminder ?? null },
  };
}

/** The ops grouped by calendar key, keys in the order they first appear. */
function byCalendar(batch: readonly EventOp[]): Map<string, EventOp[]> {
  const groups = new Map<string, EventOp[]>();
  for (const op of batch) {
    const list = groups.get(op.calendar) ?? [];
    list.push(op);
    groups.set(op.calendar, list);
  }
  return groups;
}

/**
 * One run. Answers null when syncing is off, else the counts; fails only when there was an error
 * and nothing at all was done, so that Settings can show it.
 */
export async function syncGoogleCalendar(sources: GoogleSyncSources, api: GoogleApi = createGoogleApi(sources)): Promise<SyncCounts | null> {
  const settings = await loadSettings();
  const google = settings.google;
  if (!google.connected) return null;
  const clock = sources.now ?? (() => new Date());

  const counts: SyncCounts = { created: 0, updated: 0, deleted: 0, failed: 0 };
  let firstError: string | null = null;
  const fail = (message: string) => {
    firstError ??= message;
  };

  try {
    const mainId = await ensureMainCalendar(api, google.calendarId);
    if (mainId !== google.calendarId) {
      // A new main calendar holds none of the events recorded for the old one.
      await forgetCalendarRows("main");
      await saveGoogle({ calendarId: mainId });
    }

    const base = await loadModel(sources, settings, clock(), api.timeZone);
    const used = new Set(wantedEvents({ ...base, exactColorCourses: new Set() }).map((w) => w.calendar as string));
    const calendarIds = new Map<string, string>([["main", mainId]]);
    const stored: Record<string, CourseCalendar> = { ...(google.courseCalendars ?? {}) };
    const entries: Record<string, CourseCalendar> = { ...stored };
    const exact = new Set<number>();
    const appCalendars = await listAppCalendars(api);

    for (const course of base.courses) {
      const key = courseCalendarKey(course.id);
      const name = COURSE_CALENDAR_PREFIX + courseLabel(course);
      let entry: CourseCalendar | null = entries[String(course.id)] ?? null;
      if (!used.has(key) && !entry) continue;
      // Two calendars of the same name (two devices, or a reinstall): all settle on the oldest id.
      const sameName = (appCalendars ?? []).filter((c) => c.summary === name).map((c) => c.id).sort(byText);
      if (sameName.length > 0 && entry?.id !== sameName[0]) entry = { id: sameName[0]!, name, color: "", exact: false, colorError: null };
      const { recreated, ...ensured } = await ensureCourseCalendar(api, entry, name, course.color);
      if (recreated || ensured.id !== stored[String(course.id)]?.id) await forgetCalendarRows(key);
      entries[String(course.id)] = ensured;
      calendarIds.set(key, ensured.id);
      if (ensured.exact) exact.add(course.id);
    }
    for (const [courseId, entry] of Object.entries(entries)) calendarIds.set(`course:${courseId}`, entry.id);
    await saveGoogle({ courseCalendars: entries });

    const wanted = wantedEvents({ ...base, exactColorCourses: exact });
    const ops = diffEvents(wanted, await listGoogleSyncRows(), base.today);

    for (let start = 0; start < ops.length; start += BATCH_SIZE) {
      const statements: Statement[] = [];
      for (const [calendar, group] of byCalendar(ops.slice(start, start + BATCH_SIZE))) {
        const calendarId = calendarIds.get(calendar);
        if (!calendarId) {
          // Nothing to reach in Google any more; its rows only keep the items from being sent again.
          for (const op of group) if (op.kind === "delete") statements.push(googleSyncDelete(op.key, op.calendar));
          continue;
        }
        const results = await applyEventOps(api, calendarId, group);
        results.forEach((result, i) => {
          const op = group[i]!;
          if (result.error !== null) {
            counts.failed += 1;
            fail(result.error);
          } else if (op.kind === "delete") {
            counts.deleted += 1;
            statements.push(googleSyncDelete(op.key, op.calendar));
          } else if (result.eventId) {
            if (op.kind === "update" && result.kind === "update") counts.updated += 1;
            else counts.created += 1;
            statements.push(googleSyncUpsert({ key: op.key, eventId: result.eventId, hash: op.hash, day: op.day, calendar: op.calendar }));
          }
        });
      }
      await saveGoogleSyncBatch(statements);
    }

    if (counts.failed === 0) {
      // Only a clean run may tidy up: after a failure a calendar may still hold events to delete.
      const keep = new Set([mainId, ...Object.values(entries).map((e) => e.id)]);
      for (const calendar of appCalendars ?? []) {
        if (keep.has(calendar.id)) continue;
        try {
          await deleteCalendar(api, calendar.id);
        } catch {
          // a stray calendar that will not go is tried again on the next clean run
        }
      }
      const withRows = await calendarsWithSyncRows();
      const usedNow = new Set(wanted.map((w) => w.calendar as string));
      let dropped = false;
      for (const [courseId, entry] of Object.entries(entries)) {
        const key = `course:${courseId}`;
        if (withRows.has(key) || usedNow.has(key)) continue;
        try {
          await deleteCalendar(api, entry.id);
          delete entries[courseId];
          dropped = true;
        } catch (e) {
          fail(errorMessage(e));
        }
      }
      if (dropped) await saveGoogle({ courseCalendars: entries });
    }
  } catch (e) {
    fail(errorMessage(e));
  } finally {
    invalidate("google_sync");
  }

  const changed = counts.created + counts.updated + counts.deleted;
  const patch: Partial<GoogleSettings> = { lastError: firstError };
  if (firstError === null || changed > 0) patch.lastSyncAt = utcNow(clock());
  await saveGoogle(patch);
  if (firstError !== null && changed === 0 && counts.failed === 0) throw new Error(firstError);
  return counts;
}
