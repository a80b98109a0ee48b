// A small model for the tests of this folder: one course in a palette colour and the default
// google section, on Wednesday 2026-10-14 at 09:00 in Berlin.
import type { MirrorAssignment, MirrorEvent, MirrorModel, MirrorSession } from "./types";

export const TODAY = "2026-10-14";

export function model(over: Partial<MirrorModel> = {}): MirrorModel {
  return {
    courses: [{ id: 1, code: "BIO 201", name: "Cell biology", color: "#1F7A89" }],
    assignments: [],
    events: [],
    sessions: [],
    suggestions: [],
    today: TODAY,
    nowMinutes: 9 * 60,
    timeZone: "Europe/Berlin",
    google: {
      deadlines: true,
      classes: true,
      sessions: true,
      dailyPlan: false,
      dailyPlanTime: "08:00",
      dueReminders: [1440, 120],
      classReminder: 10,
    },
    exactColorCourses: new Set(),
    ...over,
  };
}

export function assignment(over: Partial<MirrorAssignment> = {}): MirrorAssignment {
  return { id: 1, courseId: 1, title: "Lab report", kind: "assignment", dueDate: TODAY, dueTime: null, status: "todo", ...over };
}

export function event(over: Partial<MirrorEvent> = {}): MirrorEvent {
  return { id: 1, courseId: 1, title: "Lecture", kind: "class", startAt: `${TODAY}T10:00`, endAt: `${TODAY}T11:30`, allDay: 0, location: "", ...over };
}

export function session(over: Partial<MirrorSession> = {}): MirrorSession {
  return { id: 1, courseId: 1, title: "Mitosis", plannedDate: TODAY, plannedStart: "18:00", plannedMinutes: 50, status: "planned", actualMinutes: null, ...over };
}
