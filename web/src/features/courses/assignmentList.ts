// The Assignments page's in-memory filters and its grouping by when work is due.
import type { AssignmentKind } from "../../data/entities";
import { ASSIGNMENT_GROUPS, assignmentGrouper, type AssignmentGroup } from "../../shared/assignments/time";

export type StatusChip = "open" | "overdue" | "done" | "all";

export interface ListedAssignment {
  courseId: number | null;
  kind: AssignmentKind;
  status: string;
  dueDate: string | null;
  dueTime?: string | null;
}

export interface AssignmentListFilter {
  courseId: number | null;
  kind: AssignmentKind | null;
}

export function isOverdue(a: ListedAssignment, today: string): boolean {
  return a.status !== "done" && a.dueDate !== null && a.dueDate < today;
}

export function filterByCourseAndKind<T extends ListedAssignment>(list: readonly T[], filter: AssignmentListFilter): T[] {
  return list.filter(
    (a) => (filter.courseId === null || a.courseId === filter.courseId) && (filter.kind === null || a.kind === filter.kind),
  );
}

/** The chip's share of the list; done work comes most recent first (the list order reversed). */
export function applyStatusChip<T extends ListedAssignment>(list: readonly T[], chip: StatusChip, today: string): T[] {
  switch (chip) {
    case "open":
      return list.filter((a) => a.status !== "done");
    case "overdue":
      return list.filter((a) => isOverdue(a, today));
    case "done":
      return list.filter((a) => a.status === "done").reverse();
    default:
      return [...list];
  }
}

export interface AssignmentSection<T> {
  title: AssignmentGroup | "Completed";
  items: T[];
}

export function groupAssignments<T extends ListedAssignment>(
  list: readonly T[],
  chip: StatusChip,
  today: string,
): AssignmentSection<T>[] {
  if (chip === "done") return list.length ? [{ title: "Completed", items: [...list] }] : [];
  const buckets = new Map<AssignmentGroup, T[]>(ASSIGNMENT_GROUPS.map((g) => [g, []]));
  const groupOf = assignmentGrouper(today);
  for (const a of list) buckets.get(groupOf(a))!.push(a);
  return ASSIGNMENT_GROUPS.filter((g) => buckets.get(g)!.length > 0).map((g) => ({ title: g, items: buckets.get(g)! }));
}

export const ALL_FINISHED = "Every open assignment is finished.";
export const OTHER_FILTER = "Try a different filter.";

/** What the list holds beyond the chip: the open work, and whether a search or filter narrows it. */
export interface NoMatchContext {
  /** Open assignments in the list before the chip (after any search, course and type filter). */
  open: number;
  /** A search, course or type filter is set, so work may be hidden from the list. */
  narrowed: boolean;
}

/**
 * The empty-result texts for a filter that matched nothing. "Every open assignment is finished."
 * is said only when it is true: no work is open and nothing is filtered out.
 */
export function noMatchTexts(chip: StatusChip, { open, narrowed }: NoMatchContext): { title: string; text: string } {
  const title = chip === "overdue" ? "Nothing overdue" : chip === "open" ? "All caught up" : "Nothing matches";
  if (chip !== "overdue" && chip !== "open") return { title, text: OTHER_FILTER };
  if (narrowed) return { title, text: OTHER_FILTER };
  if (open === 0) return { title, text: ALL_FINISHED };
  return { title, text: open === 1 ? "The one open assignment isn’t past its due date." : `None of the ${open} open assignments is past its due date.` };
}
