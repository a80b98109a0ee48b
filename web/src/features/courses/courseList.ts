// The course list's filtering, sorting and grouping.

export interface ListedCourse {
  id: number;
  code: string;
  name: string;
  term: string;
  instructor: string;
  archived: number;
}

export type CourseSort = "code" | "name" | "grade";

export interface CourseListOptions {
  search: string;
  /** null: every term; "" picks the courses without a term. */
  term: string | null;
  sort: CourseSort;
  showArchived: boolean;
}

export const NO_TERM = "No term";
export const ARCHIVED_GROUP = "Archived";

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/** The distinct terms in order of first appearance (the empty term included). */
export function distinctTerms(courses: readonly ListedCourse[]): string[] {
  return [...new Set(courses.map((c) => c.term))];
}

export function matchesSearch(course: ListedCourse, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return [course.code, course.name, course.instructor, course.term].some((field) =>
    (field ?? "").toLowerCase().includes(needle),
  );
}

export function sortCourses<T extends ListedCourse>(
  courses: readonly T[],
  sort: CourseSort,
  gradeOf: (course: T) => number | null,
): T[] {
  const byCode = (c: T) => c.code || c.name;
  const list = [...courses];
  if (sort === "code") list.sort((a, b) => collator.compare(byCode(a), byCode(b)));
  else if (sort === "name") list.sort((a, b) => collator.compare(a.name, b.name));
  else {
    list.sort((a, b) => {
      const ga = gradeOf(a);
      const gb = gradeOf(b);
      if (ga === null && gb === null) return 0;
      if (ga === null) return 1;
      if (gb === null) return -1;
      return gb - ga;
    });
  }
  return list;
}

export interface CourseGroup<T> {
  title: string;
  courses: T[];
}

/** Filters, sorts and groups under each term in order of first appearance; archived courses last. */
export function groupCourses<T extends ListedCourse>(
  courses: readonly T[],
  options: CourseListOptions,
  gradeOf: (course: T) => number | null,
): CourseGroup<T>[] {
  const shown = courses.filter(
    (c) =>
      (options.showArchived || !c.archived) &&
      (options.term === null || c.term === options.term) &&
      matchesSearch(c, options.search),
  );
  const groups = new Map<string, T[]>();
  const archived: T[] = [];
  for (const c of sortCourses(shown, options.sort, gradeOf)) {
    if (c.archived) {
      archived.push(c);
      continue;
    }
    const title = c.term || NO_TERM;
    if (!groups.has(title)) groups.set(title, []);
    groups.get(title)!.push(c);
  }
  const result = [...groups].map(([title, list]) => ({ title, courses: list }));
  if (archived.length > 0) result.push({ title: ARCHIVED_GROUP, courses: archived });
  return result;
}
