// How items name and colour their course, and which calendar they go to.
import { googleColorId } from "./colors";
import type { CalendarKey, MirrorCourse, MirrorModel } from "./types";

export const MAIN_CALENDAR: CalendarKey = "main";

/** The course's code, or its name when it has no code. */
export function courseLabel(course: Pick<MirrorCourse, "code" | "name">): string {
  return course.code.trim() !== "" ? course.code : course.name;
}

export function courseCalendarKey(courseId: number): CalendarKey {
  return `course:${courseId}`;
}

/** Everything an item needs from its course; an item of no live course goes to the main calendar. */
export interface CoursePlacement {
  calendar: CalendarKey;
  /** label + " · ", or nothing */
  prefix: string;
  colorId: string | undefined;
}

export function courseLookup(model: Pick<MirrorModel, "courses" | "exactColorCourses">) {
  const byId = new Map(model.courses.map((c) => [c.id, c]));
  const find = (courseId: number | null | undefined): MirrorCourse | undefined =>
    courseId === null || courseId === undefined ? undefined : byId.get(courseId);
  return {
    find,
    /** The label of the item's course, or null without one. */
    label(courseId: number | null | undefined): string | null {
      const course = find(courseId);
      return course ? courseLabel(course) : null;
    },
    place(courseId: number | null | undefined): CoursePlacement {
      const course = find(courseId);
      if (!course) return { calendar: MAIN_CALENDAR, prefix: "", colorId: undefined };
      // A calendar that already shows the exact colour would only be overridden by a near one.
      const colorId = model.exactColorCourses.has(course.id) ? undefined : (googleColorId(course.color) ?? undefined);
      return { calendar: courseCalendarKey(course.id), prefix: `${courseLabel(course)} · `, colorId };
    },
  };
}
