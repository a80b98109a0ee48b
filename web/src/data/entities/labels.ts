// Names shown for assignment kinds and priorities, and the palette of course colours.

export const ASSIGNMENT_KINDS = ["assignment", "exam", "quiz", "lab", "reading", "project", "task"] as const;
export type AssignmentKind = (typeof ASSIGNMENT_KINDS)[number];

/** In the order of every kind menu. */
export const KIND_LABELS: Readonly<Record<AssignmentKind, string>> = {
  assignment: "Assignment",
  exam: "Exam",
  quiz: "Quiz",
  lab: "Lab",
  reading: "Reading",
  project: "Project",
  task: "Task",
};

/** Indexed by priority 0..3; new work starts at 1. */
export const PRIORITY_LABELS: readonly string[] = ["Low", "Normal", "High", "Urgent"];

export const COURSE_COLORS: readonly string[] = [
  "#1F7A89",
  "#3E7C4F",
  "#5856C9",
  "#B7672B",
  "#B23A5A",
  "#2F68B5",
  "#8A6A1E",
  "#6B5A8E",
];

/** What a course colour is called where it is chosen: a swatch is announced by name, not by its code. */
export const COURSE_COLOR_NAMES: Readonly<Record<string, string>> = {
  "#1F7A89": "Teal",
  "#3E7C4F": "Green",
  "#5856C9": "Indigo",
  "#B7672B": "Orange",
  "#B23A5A": "Raspberry",
  "#2F68B5": "Blue",
  "#8A6A1E": "Ochre",
  "#6B5A8E": "Violet",
};

/** The name of a palette colour (any letter case); a colour from elsewhere keeps its code. */
export function courseColorName(color: string): string {
  return COURSE_COLOR_NAMES[color.toUpperCase()] ?? color;
}
