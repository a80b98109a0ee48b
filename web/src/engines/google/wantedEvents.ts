// What Google should hold right now: the deadlines, classes and events, planned study sessions and
// the week of daily plans that the settings switch on, each as a Google event resource.
import { addDays, daysBetween } from "../../lib/dates";
import { courseLookup, MAIN_CALENDAR, type CoursePlacement } from "./courses";
import { dailyPlanText } from "./dailyPlan";
import { allDaySpan, clockMinutes, MINUTES_PER_DAY, reminders, timedSpan } from "./timing";
import type { EventBody, MirrorAssignment, MirrorEvent, MirrorModel, MirrorSession, WantedEvent } from "./types";

/** Days of history kept in step behind today, and days mirrored ahead. */
export const WINDOW_BEFORE_DAYS = 14;
export const WINDOW_AFTER_DAYS = 120;
export const PLAN_DAYS = 7;
export const PLAN_MINUTES = 15;
const DEFAULT_PLAN_TIME = "08:00";

export const FROM_QUILLBEE = "From Quillbee.";
export const SESSION_DESCRIPTION = "Planned in Quillbee. Start the timer in Focus when you begin.";
export const PLAN_SUMMARY = "🐾 Today’s plan";

const DEADLINE_WORDS: Readonly<Record<string, string>> = {
  assignment: "Due",
  exam: "Exam",
  quiz: "Quiz",
  lab: "Lab due",
  reading: "Reading",
  project: "Project due",
  task: "To do",
};

/** Minutes an exam or quiz takes from its due time; other work is a block that ends at it. */
const TIMED_FROM_DUE: Readonly<Record<string, number>> = { exam: 120, quiz: 60 };
const BLOCK_BEFORE_DUE = 30;
const DEFAULT_EVENT_MINUTES = 60;
const DEFAULT_SESSION_MINUTES = 45;
const OTHER_EVENT_REMINDER = 30;
const SESSION_REMINDER = 5;

export function mirrorWindow(today: string): { from: string; to: string } {
  return { from: addDays(today, -WINDOW_BEFORE_DAYS), to: addDays(today, WINDOW_AFTER_DAYS) };
}

function inWindow(day: string | null | undefined, window: { from: string; to: string }): day is string {
  return typeof day === "string" && /^\d{4}-\d{2}-\d{2}$/.test(day) && day >= window.from && day <= window.to;
}

function withColor(body: EventBody, colorId: string | undefined): EventBody {
  return colorId === undefined ? body : { ...body, colorId };
}

function deadlineEvent(a: MirrorAssignment & { dueDate: string }, model: MirrorModel, place: CoursePlacement): WantedEvent {
  const done = a.status === "done";
  const word = DEADLINE_WORDS[a.kind] ?? "Due";
  const due = clockMinutes(a.dueTime);
  const allDay = due === null;
  let span;
  if (due === null) span = allDaySpan(a.dueDate);
  else if (TIMED_FROM_DUE[a.kind] !== undefined) span = timedSpan(a.dueDate, due, TIMED_FROM_DUE[a.kind]!, model.timeZone);
  else span = timedSpan(a.dueDate, due - BLOCK_BEFORE_DUE, BLOCK_BEFORE_DUE, model.timeZone);
  const body: EventBody = {
    summary: `${done ? "✓ " : ""}${word}: ${place.prefix}${a.title}`,
    description: FROM_QUILLBEE,
    ...span,
    reminders: reminders(done ? [] : model.google.dueReminders, allDay),
    transparency: a.kind === "exam" || a.kind === "quiz" ? "opaque" : "transparent",
  };
  return { key: `a:${a.id}`, calendar: place.calendar, day: a.dueDate, body: withColor(body, place.colorId) };
}

function eventReminders(e: MirrorEvent, model: MirrorModel): readonly number[] {
  if (e.kind === "class") return model.google.classReminder === null || model.google.classReminder === undefined ? [] : [model.google.classReminder];
  if (e.kind === "exam") return model.google.dueReminders;
  return [OTHER_EVENT_REMINDER];
}

function calendarEvent(e: MirrorEvent, model: MirrorModel, place: CoursePlacement): WantedEvent {
  const startDate = e.startAt.slice(0, 10);
  const endAt = e.endAt ?? "";
  const start = clockMinutes(e.startAt.slice(11, 16));
  // A start without a readable clock time can only be shown as a whole day.
  const allDay = Boolean(e.allDay) || e.startAt.length < 16 || start === null;
  let span;
  if (allDay) {
    const endDate = endAt.slice(0, 10);
    span = allDaySpan(startDate, /^\d{4}-\d{2}-\d{2}$/.test(endDate) && endDate >= startDate ? endDate : startDate);
  } else {
    let minutes = DEFAULT_EVENT_MINUTES;
    const end = endAt.length >= 16 ? clockMinutes(endAt.slice(11, 16)) : null;
    if (end !== null) {
      minutes = daysBetween(startDate, endAt.slice(0, 10)) * MINUTES_PER_DAY + end - start!;
      if (!(minutes > 0)) minutes = DEFAULT_EVENT_MINUTES;
    }
    span = timedSpan(startDate, start!, minutes, model.timeZone);
  }
  const location = (e.location ?? "").trim() !== "" ? e.location! : undefined;
  const body: EventBody = {
    summary: `${e.kind === "exam" ? "Exam: " : ""}${place.prefix}${e.title}`,
    description: FROM_QUILLBEE,
    ...span,
    reminders: reminders(eventReminders(e, model), allDay),
    ...(location !== undefined ? { location } : {}),
  };
  return { key: `e:${e.id}`, calendar: place.calendar, day: startDate, body: withColor(body, place.colorId) };
}

function sessionEvent(s: MirrorSession & { plannedDate: string }, model: MirrorModel, place: CoursePlacement): WantedEvent {
  const done = s.status === "done";
  const minutes = done && s.actualMinutes ? s.actualMinutes : s.plannedMinutes || DEFAULT_SESSION_MINUTES;
  const start = clockMinutes(s.plannedStart);
  const timed = start !== null;
  const body: EventBody = {
    summary: `${done ? "✓ " : "📚 "}Study: ${place.prefix}${s.title}`,
    description: SESSION_DESCRIPTION,
    ...(timed ? timedSpan(s.plannedDate, start, minutes, model.timeZone) : allDaySpan(s.plannedDate)),
    reminders: reminders(timed && !done ? [SESSION_REMINDER] : [], !timed),
  };
  return { key: `s:${s.id}`, calendar: place.calendar, day: s.plannedDate, body: withColor(body, place.colorId) };
}

export function wantedEvents(model: MirrorModel): WantedEvent[] {
  const window = mirrorWindow(model.today);
  const courses = courseLookup(model);
  const out: WantedEvent[] = [];
  const { google } = model;

  if (google.deadlines) {
    for (const a of model.assignments) {
      if (!inWindow(a.dueDate, window)) continue;
      out.push(deadlineEvent(a as MirrorAssignment & { dueDate: string }, model, courses.place(a.courseId)));
    }
  }
  if (google.classes) {
    for (const e of model.events) {
      if (typeof e.startAt !== "string" || !inWindow(e.startAt.slice(0, 10), window)) continue;
      out.push(calendarEvent(e, model, courses.place(e.courseId)));
    }
  }
  if (google.sessions) {
    for (const s of model.sessions) {
      if (s.status === "skipped" || !inWindow(s.plannedDate, window)) continue;
      out.push(sessionEvent(s as MirrorSession & { plannedDate: string }, model, courses.place(s.courseId)));
    }
  }
  if (google.dailyPlan) {
    const time = clockMinutes(google.dailyPlanTime) ?? clockMinutes(DEFAULT_PLAN_TIME)!;
    for (let i = 0; i < PLAN_DAYS; i += 1) {
      const day = addDays(model.today, i);
      out.push({
        key: `plan:${day}`,
        calendar: MAIN_CALENDAR,
        day,
        body: {
          summary: PLAN_SUMMARY,
          description: dailyPlanText(model, day, (id) => courses.label(id)),
          ...timedSpan(day, time, PLAN_MINUTES, model.timeZone),
          reminders: reminders([0], false),
          transparency: "transparent",
        },
      });
    }
  }
  return out;
}
