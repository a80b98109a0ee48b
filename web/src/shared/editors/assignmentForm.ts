// The assignment editor's form and its rules: the blank form, the form of a stored assignment, what
// a stored draft restores, which fields are refused, and the edit as it is stored. Pure: the editor
// component only draws the form and wires these rules to the editor session.
import type { Assignment, AssignmentEdit, AssignmentKind, Course } from "../../data/entities";
import type { AppSettings } from "../../settings";
import { dateFieldError } from "../../lib/dates";
import { earnedError, minutesError, possibleError } from "./numberChecks";

export interface AssignmentForm {
  title: string;
  courseId: number | null;
  categoryId: number | null;
  kind: AssignmentKind;
  dueDate: string;
  dueTime: string;
  priority: number;
  estimatedMinutes: number | null;
  notes: string;
  pointsPossible: number | null;
  pointsEarned: number | null;
  extraCredit: boolean;
  excluded: boolean;
  reminderMinutes: number | null;
}

export const REMINDER_OPTIONS: readonly { label: string; minutes: number | null }[] = [
  { label: "None", minutes: null },
  { label: "1 hour before", minutes: 60 },
  { label: "3 hours before", minutes: 180 },
  { label: "1 day before", minutes: 1440 },
  { label: "2 days before", minutes: 2880 },
  { label: "1 week before", minutes: 10080 },
];

export const DRAFT_NAME = "new-assignment";
export const NAME_ERROR = "Give it a name.";
export const MAX_ERROR = "Add the maximum marks so the grade can be calculated.";

type Notifications = Pick<AppSettings["notifications"], "enabled" | "defaultReminderMinutes">;

/** A new assignment: normal priority, and the default reminder when notifications are on. */
export function blankAssignmentForm(notifications: Notifications): AssignmentForm {
  return {
    title: "",
    courseId: null,
    categoryId: null,
    kind: "assignment",
    dueDate: "",
    dueTime: "",
    priority: 1,
    estimatedMinutes: null,
    notes: "",
    pointsPossible: null,
    pointsEarned: null,
    extraCredit: false,
    excluded: false,
    reminderMinutes: notifications.enabled ? notifications.defaultReminderMinutes : null,
  };
}

export function formFromAssignment(a: Assignment): AssignmentForm {
  return {
    title: a.title,
    courseId: a.courseId,
    categoryId: a.categoryId,
    kind: a.kind,
    dueDate: a.dueDate ?? "",
    dueTime: a.dueTime ?? "",
    priority: a.priority,
    estimatedMinutes: a.estimatedMinutes,
    notes: a.notes,
    pointsPossible: a.pointsPossible,
    pointsEarned: a.pointsEarned,
    extraCredit: Boolean(a.extraCredit),
    excluded: Boolean(a.excluded),
    reminderMinutes: a.reminderMinutes,
  };
}

/** A draft is worth keeping once it has a name or notes. */
export function hasDraftContent(form: Pick<AssignmentForm, "title" | "notes">): boolean {
  return form.title.trim() !== "" || form.notes.trim() !== "";
}

/** The form a stored draft brings back over the blank one; null when it holds nothing to restore. */
export function restoreAssignmentDraft(draft: unknown, blank: AssignmentForm): AssignmentForm | null {
  if (!draft || typeof draft !== "object") return null;
  const stored = draft as Partial<AssignmentForm>;
  if (!hasDraftContent({ title: stored.title ?? "", notes: stored.notes ?? "" })) return null;
  return { ...blank, ...stored };
}

export function maxMarksError(form: Pick<AssignmentForm, "pointsEarned" | "pointsPossible">): string | null {
  return form.pointsEarned !== null && !form.pointsPossible ? MAX_ERROR : null;
}

export interface AssignmentFormErrors {
  estimatedMinutes: string | null;
  pointsEarned: string | null;
  pointsPossible: string | null;
}

/** The number fields' refusals; a negative mark is refused, never turned into 0. */
export function numberErrors(form: AssignmentForm): AssignmentFormErrors {
  return {
    estimatedMinutes: minutesError(form.estimatedMinutes),
    pointsEarned: earnedError(form.pointsEarned, form.pointsPossible) ?? maxMarksError(form),
    pointsPossible: possibleError(form.pointsPossible),
  };
}

/** The due date's refusal: a date the field took that is not one of four-digit years. */
export function dueDateError(form: Pick<AssignmentForm, "dueDate">): string | null {
  return dateFieldError(form.dueDate);
}

export function isFormValid(form: AssignmentForm): boolean {
  const errors = numberErrors(form);
  return form.title.trim() !== "" && dueDateError(form) === null && Object.values(errors).every((e) => e === null);
}

/** The name's refusal: shown for existing work at once, for new work once adding was tried. */
export function nameError(form: Pick<AssignmentForm, "title">, shown: boolean): string | null {
  return shown && form.title.trim() === "" ? NAME_ERROR : null;
}

/** The whole form as the editor stores it: empty date and time as none, flags as 0/1. */
export function editOf(form: AssignmentForm): AssignmentEdit {
  return {
    title: form.title.trim(),
    courseId: form.courseId,
    categoryId: form.categoryId,
    kind: form.kind,
    dueDate: form.dueDate || null,
    dueTime: form.dueTime || null,
    priority: form.priority,
    estimatedMinutes: form.estimatedMinutes,
    notes: form.notes,
    pointsEarned: form.pointsEarned,
    pointsPossible: form.pointsPossible,
    extraCredit: form.extraCredit ? 1 : 0,
    excluded: form.excluded ? 1 : 0,
    reminderMinutes: form.reminderMinutes,
  };
}

/**
 * The courses the course menu offers: the active ones, and the course the form opened with even
 * when it is archived (new work from an archived course's page, or a restored draft).
 */
export function courseChoices<C extends Pick<Course, "id" | "archived">>(courses: readonly C[], openedWith: number | null): C[] {
  return courses.filter((c) => !c.archived || c.id === openedWith);
}

/** The grade category menu's hint: none once the course has categories. */
export function categoryHint(courseId: number | null, categories: readonly unknown[] | undefined): string | undefined {
  if (courseId === null) return "Choose a course first";
  if (categories !== undefined && categories.length === 0) return "This course totals points (no categories)";
  return undefined;
}

/** A reminder lead time that none of the menu's choices names gets a choice of its own. */
export function extraReminderChoice(minutes: number | null): number | null {
  return minutes !== null && !REMINDER_OPTIONS.some((o) => o.minutes === minutes) ? minutes : null;
}
