// The plain values the Google Calendar mirror is computed from and the events and operations it
// yields. Rows come in with the data layer's camelCase keys; only the fields used here are named.

export interface MirrorCourse {
  id: number;
  code: string;
  name: string;
  color: string;
}

export interface MirrorAssignment {
  id: number;
  courseId: number | null;
  title: string;
  kind: string;
  dueDate: string | null;
  dueTime: string | null;
  status: string;
}

export interface MirrorEvent {
  id: number;
  courseId: number | null;
  title: string;
  kind: string;
  startAt: string;
  endAt: string | null;
  allDay: number | boolean;
  location: string | null;
}

export interface MirrorSession {
  id: number;
  courseId: number | null;
  title: string;
  plannedDate: string | null;
  plannedStart: string | null;
  plannedMinutes: number | null;
  status: string;
  actualMinutes: number | null;
  /** What the session works on; the planner counts its minutes as given to that. */
  topicId?: number | null;
  assignmentId?: number | null;
}

/** One block the study planner suggests (its `PlannedBlock`, the fields the daily plan shows). */
export interface SuggestedBlock {
  date: string;
  start: string;
  minutes: number;
  title: string;
  courseId: number | null;
}

/** The parts of the `google` settings section that shape the events. */
export interface MirrorOptions {
  deadlines: boolean;
  classes: boolean;
  sessions: boolean;
  dailyPlan: boolean;
  dailyPlanTime: string;
  dueReminders: readonly number[];
  classReminder: number | null;
}

export interface MirrorModel {
  /** Every course that is not deleted, archived ones included. */
  courses: readonly MirrorCourse[];
  /** Every assignment that is not deleted, of a live course or none, done ones included. */
  assignments: readonly MirrorAssignment[];
  /** Events that are not deleted, from today − 14 to today + 120. */
  events: readonly MirrorEvent[];
  /** Study sessions that are not deleted, whose day lies from today − 120 to today + 120. */
  sessions: readonly MirrorSession[];
  /**
   * What the study planner suggests from today over 8 days (availability, targets from the
   * assignments, topics and sessions, the current time); the daily plan of a day without planned
   * sessions shows that day's first four.
   */
  suggestions: readonly SuggestedBlock[];
  /** Local date "YYYY-MM-DD". */
  today: string;
  /** Minutes since local midnight. */
  nowMinutes: number;
  /** IANA zone sent with every timed event. */
  timeZone: string;
  google: MirrorOptions;
  /** Courses whose own calendar shows their exact colour: their events carry no colour of their own. */
  exactColorCourses: ReadonlySet<number>;
}

export type CalendarKey = "main" | `course:${number}`;

export type EventTime = { dateTime: string; timeZone: string } | { date: string };

export interface EventReminders {
  useDefault: false;
  overrides: { method: "popup"; minutes: number }[];
}

/** A Google Calendar event resource, as far as the mirror fills it. */
export interface EventBody {
  summary: string;
  description: string;
  colorId?: string;
  start: EventTime;
  end: EventTime;
  reminders: EventReminders;
  transparency?: "opaque" | "transparent";
  location?: string;
}

export interface WantedEvent {
  /** "a:<id>", "e:<id>", "s:<id>" or "plan:<date>". */
  key: string;
  calendar: CalendarKey;
  /** Local date of the item. */
  day: string;
  body: EventBody;
}

/** One `google_sync` row: which Google event an item became, and the hash of what was sent. */
export interface SyncedRow {
  key: string;
  eventId: string;
  hash: string;
  day: string;
  calendar: string;
}

export type EventOp =
  | { kind: "create"; key: string; day: string; calendar: string; hash: string; body: EventBody; eventId?: undefined }
  | { kind: "update"; key: string; day: string; calendar: string; hash: string; body: EventBody; eventId: string }
  | { kind: "delete"; key: string; day: string; calendar: string; eventId: string };
