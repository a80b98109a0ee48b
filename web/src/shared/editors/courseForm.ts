// The course editor's form and its rules: a new course's defaults, the form of a stored course,
// what a stored draft restores, the refusals, and the categories as they are stored.
import type { CategoryDraft, Course, CourseForm } from "../../data/entities";
import { COURSE_COLORS } from "../../data/entities";
import { roundTo } from "../../engines/grading/round";
import { targetError, unitsError, weightError } from "./numberChecks";

/** The editor always holds every field the new-course form can set. */
export type CourseFormValues = Required<CourseForm>;

export const COURSE_DRAFT_NAME = "new-course";
export const COURSE_NAME_ERROR = "Add the course name.";
export const CATEGORY_NAME_ERROR = "Every category needs a name.";
export const NEW_COURSE_TEXT = "You can add assignments, grading and materials after creating it.";

/** A weight left empty counts as 0; one typed below 0 is refused, never raised to 0. */
export interface CategoryLineValues extends Omit<CategoryDraft, "weight"> {
  weight: number | null;
}

/** The first palette colour no course uses yet; with all in use, the palette cycles by count. */
export function nextCourseColor(courses: readonly { color: string }[]): string {
  const used = new Set(courses.map((c) => c.color.toLowerCase()));
  const free = COURSE_COLORS.find((color) => !used.has(color.toLowerCase()));
  return free ?? COURSE_COLORS[courses.length % COURSE_COLORS.length]!;
}

/** A new course starts in the term of the first active course. */
export function defaultTerm(courses: readonly { term: string; archived: number }[]): string {
  return courses.find((c) => !c.archived)?.term ?? "";
}

export function newCourseForm(courses: readonly Pick<Course, "term" | "archived" | "color">[]): CourseFormValues {
  return {
    code: "",
    name: "",
    term: defaultTerm(courses),
    instructor: "",
    credits: 1.5,
    color: nextCourseColor(courses),
    targetGrade: null,
    syllabus: "",
  };
}

export function courseFormOf(course: Course): CourseFormValues {
  return {
    code: course.code,
    name: course.name,
    term: course.term,
    instructor: course.instructor,
    credits: course.credits,
    color: course.color,
    targetGrade: course.targetGrade,
    syllabus: course.syllabus,
  };
}

/** A stored draft of a new course: the fields under `f`, the category lines under `cats`. */
export interface CourseDraft {
  f?: Partial<CourseFormValues>;
  cats?: Partial<CategoryDraft>[];
}

/** A draft is worth keeping once it has a name or a code. */
export function hasCourseDraft(form: Pick<CourseFormValues, "name" | "code">): boolean {
  return form.name.trim() !== "" || form.code.trim() !== "";
}

/**
 * The form and category lines a stored draft brings back over the new course's defaults, the lines
 * as new ones (a draft never names stored categories); null when it holds nothing to restore.
 */
export function restoreCourseDraft(
  draft: unknown,
  blank: CourseFormValues,
): { form: CourseFormValues; cats: Partial<CategoryLineValues>[] } | null {
  const f = (draft as CourseDraft | null)?.f;
  if (!f || !hasCourseDraft({ name: f.name ?? "", code: f.code ?? "" })) return null;
  const cats = (draft as CourseDraft).cats;
  return { form: { ...blank, ...f }, cats: (Array.isArray(cats) ? cats : []).map((c) => ({ ...c, id: null })) };
}

export function categoryTotal(cats: readonly { weight: number | null }[]): number {
  return roundTo(
    cats.reduce((s, c) => s + (c.weight ?? 0), 0),
    2,
  );
}

/** Whether the weights stray from the usual 100 %. */
export function totalIsOff(total: number): boolean {
  return Math.abs(total - 100) > 0.01;
}

export interface CourseFormErrors {
  credits: string | null;
  targetGrade: string | null;
  weights: string | null;
}

export function courseFormErrors(form: CourseFormValues, cats: readonly Pick<CategoryLineValues, "weight">[]): CourseFormErrors {
  return {
    credits: unitsError(form.credits),
    targetGrade: targetError(form.targetGrade),
    weights: cats.map((c) => weightError(c.weight)).find((e) => e !== null) ?? null,
  };
}

export function courseFormValid(form: CourseFormValues, cats: readonly Pick<CategoryLineValues, "name" | "weight">[]): boolean {
  const errors = courseFormErrors(form, cats);
  return form.name.trim() !== "" && cats.every((c) => c.name.trim() !== "") && Object.values(errors).every((e) => e === null);
}

/** The name and category-name refusals: shown for a stored course at once, for a new one once creating was tried. */
export function courseNameErrors(
  form: Pick<CourseFormValues, "name">,
  cats: readonly Pick<CategoryLineValues, "name">[],
  shown: boolean,
): { name: string | null; categories: string | null } {
  return {
    name: shown && form.name.trim() === "" ? COURSE_NAME_ERROR : null,
    categories: shown && cats.some((c) => c.name.trim() === "") ? CATEGORY_NAME_ERROR : null,
  };
}

/** The lines as stored: an empty weight is 0. */
export function storedCategories(cats: readonly CategoryLineValues[]): CategoryDraft[] {
  return cats.map((c) => ({ id: c.id ?? null, name: c.name, weight: c.weight ?? 0, dropLowest: c.dropLowest }));
}

/** The course's fields as the edit stores them: code and name without surrounding blanks. */
export function storedCourseFields(form: CourseFormValues): CourseFormValues {
  return { ...form, code: form.code.trim(), name: form.name.trim() };
}

/**
 * After a save, the lines that were new take the ids the database gave them, matched by position
 * (the save stores the lines in their order).
 */
export function adoptStoredIds<L extends { id?: number | null }>(lines: readonly L[], stored: readonly { id: number }[]): L[] {
  return lines.map((c, i) => (typeof c.id === "number" || !stored[i] ? c : { ...c, id: stored[i]!.id }));
}
