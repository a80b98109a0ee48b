// The calendar's items over a date range, read again whenever one of their tables changes.
import { useMemo } from "react";
import { useCourses } from "../../context";
import { useQuery } from "../../data";
import { calendarAssignments, calendarEvents, calendarSessions } from "./calendarRows";
import { buildCalendarItems } from "./itemRules";
import type { CalendarItem } from "./items";

export interface CalendarItemOptions {
  events?: boolean;
  sessions?: boolean;
}

const KEYS = ["events", "assignments", "study_sessions", "courses"];

export function useCalendarItems(from: string, to: string, options: CalendarItemOptions = {}): { items: CalendarItem[]; loading: boolean } {
  const withEvents = options.events !== false;
  const withSessions = options.sessions !== false;
  const { courseById } = useCourses();
  const query = useQuery(
    KEYS,
    async () => {
      // Three reads at once, one per source, whatever the number of days or rows.
      const [events, assignments, sessions] = await Promise.all([
        withEvents ? calendarEvents(from, to) : [],
        calendarAssignments(from, to),
        withSessions ? calendarSessions(from, to) : [],
      ]);
      return { events, assignments, sessions };
    },
    [from, to, withEvents, withSessions],
  );
  const items = useMemo(
    () => (query.data ? buildCalendarItems(query.data, (id) => courseById.get(id)?.color) : []),
    [query.data, courseById],
  );
  return { items, loading: query.loading && query.data === undefined };
}
