import { describe, expect, it } from "vitest";
import { distinctTerms, groupCourses, sortCourses, type ListedCourse } from "./courseList";

function c(id: number, code: string, name: string, term = "Fall 2026", archived = 0, instructor = ""): ListedCourse {
  return { id, code, name, term, instructor, archived };
}

const COURSES = [
  c(1, "MATH 1000", "Real Analysis"),
  c(2, "MATH 200", "Linear Algebra"),
  c(3, "", "Philosophy of Mind", "Winter 2027"),
  c(4, "BIOL 186", "Cell Biology", "", 0, "Dr. Vance"),
  c(5, "CHEM 101", "Chemistry", "Fall 2026", 1),
];
const GRADES: Record<number, number | null> = { 1: 71, 2: 88, 3: null, 4: 92, 5: 60 };
const grade = (x: ListedCourse) => GRADES[x.id] ?? null;
const ids = (list: { id: number }[]) => list.map((x) => x.id);

describe("course list", () => {
  it.each([
    ["code", [4, 2, 1, 3]],
    ["name", [4, 2, 3, 1]],
    ["grade", [4, 2, 1, 3]],
  ] as const)("sorts by %s", (sort, expected) => {
    expect(ids(sortCourses(COURSES.slice(0, 4), sort, grade))).toEqual(expected);
  });

  it("groups by term in order of first appearance with archived courses last", () => {
    const groups = groupCourses(COURSES, { search: "", term: null, sort: "code", showArchived: true }, grade);
    expect(groups.map((g) => [g.title, ids(g.courses)])).toEqual([
      ["No term", [4]],
      ["Fall 2026", [2, 1]],
      ["Winter 2027", [3]],
      ["Archived", [5]],
    ]);
  });

  it.each([
    [{ search: "vance" }, [4]],
    [{ search: "winter" }, [3]],
    [{ search: "math 2" }, [2]],
    [{ search: "chem" }, []],
    [{ search: "chem", showArchived: true }, [5]],
    [{ term: "" }, [4]],
    [{ term: "Fall 2026", showArchived: true }, [2, 1, 5]],
  ])("filters %j", (options, expected) => {
    const groups = groupCourses(COURSES, { search: "", term: null, sort: "code", showArchived: false, ...options }, grade);
    expect(groups.flatMap((g) => ids(g.courses))).toEqual(expected);
  });

  it("lists distinct terms", () => {
    expect(distinctTerms(COURSES)).toEqual(["Fall 2026", "Winter 2027", ""]);
  });
});
