import { useContext } from "react";
import { CoursesContext } from "../../context/courses";

/** A course's colour and code (its name when the code is empty); nothing for no or an unknown course. */
export function CourseChip({ courseId }: { courseId: number | null | undefined }) {
  const courses = useContext(CoursesContext);
  if (courseId === null || courseId === undefined) return null;
  const course = courses?.courseById.get(courseId);
  if (!course) return null;
  return (
    <span className="chip">
      <span className="swatch" style={{ background: course.color }} />
      <bdi>{course.code || course.name}</bdi>
    </span>
  );
}
