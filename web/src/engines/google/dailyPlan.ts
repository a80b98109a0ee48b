// The description of one day's "Today’s plan" event: what to catch up on, what is due, what to study
// and what is coming. Each block is a heading, its lines and an empty line.
import { daysBetween } from "../../lib/dates";
import { clockMinutes } from "./timing";
import type { MirrorAssignment, MirrorModel, MirrorSession } from "./types";

export const EMPTY_DAY = "Nothing due and nothing planned. A good day to get ahead, review flashcards, or rest. 🐶";
export const PLAN_FOOTER = "Open Quillbee to adjust your plan.";
const DEFAULT_SESSION_MINUTES = 45;

const MAX_CATCH_UP = 4;
const MAX_SUGGESTED = 4;
const MAX_COMING_UP = 5;
const MAX_EXAMS = 3;

type PlanModel = Pick<MirrorModel, "assignments" | "sessions" | "suggestions" | "today">;
/** The item's course label, or null (or empty) without a course. */
export type CourseLabelOf = (courseId: number | null) => string | null;

function isOpen(a: MirrorAssignment): boolean {
  return a.status !== "done";
}

/** By due date, timed before untimed, then by time and id: the order of the assignment lists. */
function byDue(a: MirrorAssignment, b: MirrorAssignment): number {
  const da = a.dueDate ?? "";
  const db = b.dueDate ?? "";
  if (da !== db) return da < db ? -1 : 1;
  const ta = clockMinutes(a.dueTime);
  const tb = clockMinutes(b.dueTime);
  if (ta !== tb) {
    if (ta === null) return 1;
    if (tb === null) return -1;
    return ta - tb;
  }
  return a.id - b.id;
}

function byStart(a: MirrorSession, b: MirrorSession): number {
  const sa = clockMinutes(a.plannedStart);
  const sb = clockMinutes(b.plannedStart);
  if (sa !== sb) {
    if (sa === null) return 1;
    if (sb === null) return -1;
    return sa - sb;
  }
  return a.id - b.id;
}

export function dailyPlanText(model: PlanModel, date: string, courseLabel: CourseLabelOf): string {
  const course = (courseId: number | null) => {
    const label = courseLabel(courseId);
    return label ? `${label} ` : "";
  };
  const lines: string[] = [];
  const block = (heading: string, items: string[]) => {
    if (items.length === 0) return;
    lines.push(heading, ...items, "");
  };

  const open = model.assignments.filter((a) => isOpen(a) && a.dueDate).sort(byDue);
  const dueIn = (a: MirrorAssignment) => daysBetween(date, a.dueDate!);

  if (date === model.today) {
    block(
      "Catch up first:",
      open
        .filter((a) => a.dueDate! < model.today)
        .slice(0, MAX_CATCH_UP)
        .map((a) => `• ${course(a.courseId)}${a.title} (was due ${a.dueDate})`),
    );
  }

  block(
    "Due today:",
    open
      .filter((a) => a.dueDate === date)
      .map((a) => `• ${course(a.courseId)}${a.title}${clockMinutes(a.dueTime) !== null ? ` at ${a.dueTime!.trim()}` : ""}`),
  );

  const planned = model.sessions.filter((s) => s.status === "planned" && s.plannedDate === date).sort(byStart);
  if (planned.length > 0) {
    block(
      "Study blocks you planned:",
      planned.map((s) => {
        const start = clockMinutes(s.plannedStart) !== null ? `${s.plannedStart!.trim()} ` : "";
        return `• ${start}${course(s.courseId)}${s.title} (${s.plannedMinutes || DEFAULT_SESSION_MINUTES} min)`;
      }),
    );
  } else {
    block(
      "Suggested study:",
      model.suggestions
        .filter((b) => b.date === date)
        .slice(0, MAX_SUGGESTED)
        .map((b) => `• ${b.start} ${course(b.courseId)}${b.title} (${b.minutes} min)`),
    );
  }

  block(
    "Coming up in the next 3 days:",
    open
      .filter((a) => dueIn(a) >= 1 && dueIn(a) <= 3)
      .slice(0, MAX_COMING_UP)
      .map((a) => `• ${course(a.courseId)}${a.title} – ${dueIn(a) === 1 ? "tomorrow" : `in ${dueIn(a)} days`}`),
  );

  block(
    "Exams ahead:",
    open
      .filter((a) => (a.kind === "exam" || a.kind === "quiz") && dueIn(a) >= 4 && dueIn(a) <= 14)
      .slice(0, MAX_EXAMS)
      .map((a) => `• ${course(a.courseId)}${a.title} in ${dueIn(a)} days`),
  );

  if (lines.length === 0) lines.push(EMPTY_DAY, "");
  lines.push(PLAN_FOOTER);
  return lines.join("\n");
}
