import { afterEach, expect, it } from "vitest";
import { CoursesContext } from "../../context/courses";
import type { Course } from "../../data/entities";
import { cleanup, render } from "../../test/render";
import { CourseChip } from "./CourseChip";

afterEach(cleanup);

it("shows a course chip by name when the code is empty, and nothing for unknown courses", async () => {
  const biology = { id: 3, code: "", name: "Biology", color: "#123456" } as Course;
  const r = await render(
    <CoursesContext.Provider value={{ courses: [biology], courseById: new Map([[3, biology]]) }}>
      <CourseChip courseId={3} />
      <CourseChip courseId={9} />
      <CourseChip courseId={null} />
    </CoursesContext.Provider>,
  );
  expect(r.container.querySelectorAll(".chip")).toHaveLength(1);
  expect(r.container.textContent).toBe("Biology");
});
