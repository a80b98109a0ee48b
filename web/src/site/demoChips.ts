// The landing page's quick-add demonstration as pure steps: the parse of a line into the chips and
// the preview line it shows. The page script (./landing) only draws what these answer.

import { quickParse, type QuickAddKind } from "../engines/quickAdd/quickParse";
import { parseLocalDate } from "../lib/dates";

export interface DemoCourse {
  id: number;
  code: string;
  name: string;
  color: string;
}

export const DEMO_COURSES: readonly DemoCourse[] = [
  { id: 1, code: "BIOL 186", name: "Cell Biology", color: "#3E7C4F" },
  { id: 2, code: "PSYC 201", name: "Research Methods", color: "#B23A5A" },
  { id: 3, code: "CHEM 101", name: "General Chemistry", color: "#5856C9" },
];

export const KIND_NAMES: Readonly<Record<QuickAddKind, string>> = {
  assignment: "Assignment",
  exam: "Exam",
  quiz: "Quiz",
  lab: "Lab",
  reading: "Reading",
  project: "Project",
  task: "To do",
};

export type ChipKind = "title" | "course" | "date" | "time" | "kind";

export interface DemoChip {
  kind: ChipKind;
  text: string;
  /** The course's colour, for its dot. */
  color?: string;
}

export interface DemoView {
  chips: DemoChip[];
  empty: boolean;
  title: string;
  line: string;
}

/** "Friday, Nov 7": the weekday and the month's short name in US English. */
export function demoDate(date: string): string {
  return parseLocalDate(date).toLocaleDateString("en-US", { weekday: "long", month: "short", day: "numeric" });
}

/** "2:00 PM" from "14:00". */
export function demoTime(time: string): string {
  const [h = 0, m = 0] = time.split(":").map(Number);
  return `${((h + 11) % 12) + 1}:${String(m).padStart(2, "0")} ${h < 12 ? "AM" : "PM"}`;
}

export function demoView(input: string, today: string): DemoView {
  const empty = input.trim() === "";
  const parsed = quickParse(input, DEMO_COURSES, today);
  const course = DEMO_COURSES.find((c) => c.id === parsed.courseId) ?? null;
  const chips: DemoChip[] = [];
  if (parsed.title) chips.push({ kind: "title", text: parsed.title });
  if (course) chips.push({ kind: "course", text: course.code, color: course.color });
  if (parsed.dueDate) chips.push({ kind: "date", text: demoDate(parsed.dueDate) });
  if (parsed.dueTime) chips.push({ kind: "time", text: demoTime(parsed.dueTime) });
  if (!(parsed.kind === "assignment" && empty)) chips.push({ kind: "kind", text: KIND_NAMES[parsed.kind] });
  const line = chips.filter((c) => c.kind !== "title").map((c) => c.text);
  return { chips, empty, title: parsed.title || "Your assignment", line: line.join(" · ") };
}

/** Text for HTML: &, <, > and " escaped. */
export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}
