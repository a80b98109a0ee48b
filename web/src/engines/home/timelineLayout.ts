// The day time line of Home: today's timed events and study blocks as bars in lanes, deadlines as
// pins, over a range that always covers 08:00–22:00. Pure; times are minutes after local midnight and
// positions are fractions (0–1) of the range.
import { timeToMinutes } from "../../lib/dates";

export const DAY_MINUTES = 1440;
const DEFAULT_START = 8 * 60;
const DEFAULT_END = 22 * 60;
const MIN_EVENT_MINUTES = 20;
const DEFAULT_SESSION_MINUTES = 30;
const END_OF_DAY_DUE = "23:59";
const LABEL_CUTOFF = 0.94;
const LEFTWARD_FROM = 0.75;
export const STRIP = { base: 22, lane: 30, pins: 26, bar: 24 } as const;

export interface TimelineBar {
  key: string;
  kind: "event" | "session";
  label: string;
  start: number;
  end: number;
  /** A course colour, or null for the kind's own colour. */
  color: string | null;
  done: boolean;
}

export interface TimelinePin {
  key: string;
  label: string;
  at: number;
  color: string | null;
}

interface EventLike {
  id: number;
  title: string;
  courseId: number | null;
  startAt: string;
  endAt: string | null;
  allDay: number;
}
interface SessionLike {
  id: number;
  title: string;
  courseId: number | null;
  plannedStart: string | null;
  plannedMinutes: number | null;
  status: string;
}
interface DueLike {
  id: number;
  title: string;
  courseId: number | null;
  dueTime: string | null;
}

/** The clock part ("HH:MM") of a local date-time text, or null for a bare date. */
function clockOf(text: string): string | null {
  const m = /^\d{4}-\d{2}-\d{2}[T ](\d{1,2}:\d{2})/.exec(text);
  return m ? m[1]! : null;
}

export function timelineItems(
  events: readonly EventLike[],
  sessions: readonly SessionLike[],
  due: readonly DueLike[],
  today: string,
  colorOf: (courseId: number | null) => string | null,
): { bars: TimelineBar[]; pins: TimelinePin[] } {
  const bars: TimelineBar[] = [];
  for (const e of events) {
    const clock = clockOf(e.startAt);
    if (e.allDay || clock === null || !e.startAt.startsWith(today)) continue;
    const start = timeToMinutes(clock);
    const endClock = e.endAt && e.endAt.startsWith(today) ? clockOf(e.endAt) : null;
    const end = endClock !== null ? timeToMinutes(endClock) : start + 60;
    bars.push({ key: `e${e.id}`, kind: "event", label: e.title, start, end: Math.min(DAY_MINUTES, Math.max(end, start + MIN_EVENT_MINUTES)), color: colorOf(e.courseId), done: false });
  }
  for (const s of sessions) {
    if (!s.plannedStart) continue;
    const start = timeToMinutes(s.plannedStart);
    bars.push({
      key: `s${s.id}`,
      kind: "session",
      label: s.title,
      start,
      end: Math.min(DAY_MINUTES, start + (s.plannedMinutes || DEFAULT_SESSION_MINUTES)),
      color: colorOf(s.courseId),
      done: s.status === "done",
    });
  }
  const pins = due.map((a) => ({ key: `a${a.id}`, label: a.title, at: timeToMinutes(a.dueTime ?? END_OF_DAY_DUE), color: colorOf(a.courseId) }));
  return { bars, pins };
}

export interface PlacedBar extends TimelineBar {
  lane: number;
  left: number;
  width: number;
}
export interface PlacedPin extends TimelinePin {
  left: number;
  /** Past three quarters of the width the pin's label runs leftwards. */
  leftward: boolean;
}
export interface HourLine {
  minutes: number;
  left: number;
  labelled: boolean;
}
export interface TimelineLayout {
  start: number;
  end: number;
  lanes: number;
  height: number;
  bars: PlacedBar[];
  pins: PlacedPin[];
  hours: HourLine[];
  /** The "Now" line's position, or null outside the range. */
  now: number | null;
}

export function timelineLayout(bars: readonly TimelineBar[], pins: readonly TimelinePin[], nowMinutes: number): TimelineLayout {
  let earliest = DEFAULT_START;
  let latest = DEFAULT_END;
  for (const b of bars) {
    earliest = Math.min(earliest, b.start);
    latest = Math.max(latest, b.end);
  }
  const start = Math.floor(earliest / 60) * 60;
  const end = Math.min(DAY_MINUTES, Math.ceil(latest / 60) * 60);
  const span = end - start;
  const at = (m: number) => Math.min(1, Math.max(0, (m - start) / span));

  const laneEnds: number[] = [];
  const placed = [...bars]
    .sort((a, b) => a.start - b.start || a.end - b.end)
    .map((b) => {
      let lane = laneEnds.findIndex((ended) => ended <= b.start);
      if (lane < 0) lane = laneEnds.push(b.end) - 1;
      else laneEnds[lane] = b.end;
      return { ...b, lane, left: at(b.start), width: at(b.end) - at(b.start) };
    });

  const hours: HourLine[] = [];
  for (let m = start; m <= end; m += 120) hours.push({ minutes: m, left: at(m), labelled: at(m) <= LABEL_CUTOFF });

  const placedPins = [...pins].sort((a, b) => a.at - b.at).map((p) => ({ ...p, left: at(p.at), leftward: at(p.at) > LEFTWARD_FROM }));
  return {
    start,
    end,
    lanes: laneEnds.length,
    height: STRIP.base + STRIP.lane * laneEnds.length + (pins.length > 0 ? STRIP.pins : 0),
    bars: placed,
    pins: placedPins,
    hours,
    now: nowMinutes >= start && nowMinutes <= end ? at(nowMinutes) : null,
  };
}
