// Storage operations for courses and their grading categories.
import { activityRow, buildUpdate, courseLabel, NOW_SQL, one, ref, select, softDelete, transact, type Statement } from "..";
import { styleColor } from "../../lib/colors";
import { UPDATE_WHITELISTS } from "../rows";
import type { InsertOptions } from "./common";
import type { Course, GradeCategory } from "./types";

export const COURSE_FIELDS = UPDATE_WHITELISTS.courses;

/** The colour the database gives a course made without one. */
export const DEFAULT_COURSE_COLOR = "#2F7F8F";

/**
 * The course as the screens paint it: a colour in a form the interface never writes (it came with
 * synced or imported data) is shown as the default one. The stored row keeps what it has.
 */
export function paintableCourse(course: Course): Course {
  const color = styleColor(course.color, DEFAULT_COURSE_COLOR);
  return color === course.color ? course : { ...course, color };
}
export type CoursePatch = Partial<Pick<Course, (typeof COURSE_FIELDS)[number]>>;

/** Live courses, archived ones included: archived last, then by their order, code and name. */
export function listAllCourses(): Promise<Course[]> {
  return select<Course>(
    "SELECT * FROM courses WHERE deleted_at IS NULL " +
      "ORDER BY archived, sort_order, code COLLATE NOCASE, name COLLATE NOCASE",
  );
}


export function listCourses(options: { includeArchived?: boolean } = {}): Promise<Course[]> {
  return select<Course>(
    `SELECT * FROM courses WHERE deleted_at IS NULL${options.includeArchived ? "" : " AND archived = 0"}
     ORDER BY archived, sort_order, code COLLATE NOCASE, name COLLATE NOCASE, id`,
  );
}

export function getCourse(id: number): Promise<Course | null> {
  return one<Course>("SELECT * FROM courses WHERE id = ?1 AND deleted_at IS NULL", [id]);
}

export function listCategories(courseId: number): Promise<GradeCategory[]> {
  return select<GradeCategory>("SELECT * FROM grade_categories WHERE course_id = ?1 ORDER BY sort_order, id", [courseId]);
}

export function listAllCategories(): Promise<GradeCategory[]> {
  return select<GradeCategory>("SELECT * FROM grade_categories ORDER BY course_id, sort_order, id");
}

export type CourseForm = Pick<Course, "code" | "name" | "term" | "instructor" | "credits" | "color"> &
  Partial<Pick<Course, "syllabus" | "targetGrade">>;

export interface CategoryDraft {
  id?: number | null;
  name: string;
  weight: number;
  dropLowest: number;
}

export async function insertCourse(
  form: CourseForm,
  categories: readonly CategoryDraft[],
  { alongside = [] }: Pick<InsertOptions, "alongside"> = {},
): Promise<number> {
  const code = form.code.trim();
  const name = form.name.trim();
  const [inserted] = await transact(
    [
      {
        sql: `INSERT INTO courses (code, name, term, instructor, credits, color, syllabus, target_grade, sort_order)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM courses))`,
        params: [
          code,
          name,
          form.term.trim(),
          form.instructor.trim(),
          form.credits ?? null,
          form.color,
          form.syllabus ?? "",
          form.targetGrade ?? null,
        ],
      },
      ...categories.map((c, index) => ({
        sql: "INSERT INTO grade_categories (course_id, name, weight, drop_lowest, sort_order) VALUES (?1, ?2, ?3, ?4, ?5)",
        params: [ref(0), c.name.trim(), c.weight, c.dropLowest, index],
      })),
      activityRow("created", "courses", ref(0), `Added ${courseLabel({ code, name })}`),
      ...alongside,
    ],
    "courses",
    "grade_categories",
  );
  return inserted!.lastInsertId;
}

export async function updateCourse(id: number, patch: CoursePatch): Promise<void> {
  await transact([buildUpdate("courses", id, patch, COURSE_FIELDS)], "courses");
}

type CourseRef = Pick<Course, "id" | "code" | "name">;

export async function setCourseArchived(course: CourseRef, archived: boolean): Promise<void> {
  const label = courseLabel(course);
  await transact(
    [
      buildUpdate("courses", course.id, { archived: archived ? 1 : 0 }, COURSE_FIELDS),
      archived
        ? activityRow("archived", "courses", course.id, `Archived ${label}`, course.id)
        : activityRow("unarchived", "courses", course.id, `Restored ${label}`, course.id),
    ],
    "courses",
  );
}

export async function deleteCourse(course: CourseRef): Promise<void> {
  await softDelete("courses", course.id, `Moved ${courseLabel(course)} to Recently deleted`);
}

/**
 * The statements that make the course's stored categories match the list: stored ones missing from
 * it are deleted (their assessments keep their marks and lose the category), listed ones are updated
 * (only where they belong to this course) or added. The deletion names the ids to keep, so nothing
 * has to be read first.
 */
export function categoryStatements(courseId: number, list: readonly CategoryDraft[]): Statement[] {
  const keep = list.map((c) => c.id).filter((id): id is number => typeof id === "number");
  const statements: Statement[] = [
    {
      sql: "DELETE FROM grade_categories WHERE course_id = ?1 AND id NOT IN (SELECT value FROM json_each(?2))",
      params: [courseId, JSON.stringify(keep)],
    },
  ];
  list.forEach((c, index) => {
    if (typeof c.id === "number") {
      statements.push({
        sql: `UPDATE grade_categories SET name = ?1, weight = ?2, drop_lowest = ?3, sort_order = ?4, updated_at = ${NOW_SQL}
              WHERE id = ?5 AND course_id = ?6`,
        params: [c.name.trim(), c.weight, c.dropLowest, index, c.id, courseId],
      });
    } else {
      statements.push({
        sql: "INSERT INTO grade_categories (course_id, name, weight, drop_lowest, sort_order) VALUES (?1, ?2, ?3, ?4, ?5)",
        params: [courseId, c.name.trim(), c.weight, c.dropLowest, index],
      });
    }
  });
  return statements;
}

export async function saveCategories(courseId: number, list: readonly CategoryDraft[]): Promise<void> {
  await transact(categoryStatements(courseId, list), "grade_categories", "assignments");
}

/**
 * The course editor's save: the course's fields and its whole category list in one transaction, so
 * a failing category never leaves the course half saved.
 */
export async function saveCourse(id: number, patch: CoursePatch, categories: readonly CategoryDraft[]): Promise<void> {
  await transact(
    [buildUpdate("courses", id, patch, COURSE_FIELDS), ...categoryStatements(id, categories)],
    "courses",
    "grade_categories",
    "assignments",
  );
}
