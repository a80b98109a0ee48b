import { useApp } from "../context";
import { ComingSoon } from "../ComingSoon";

export default function CoursePage({ id }: { id: number; tab?: string }) {
  const { courseById } = useApp();
  const course = courseById.get(id);
  return <ComingSoon title={course ? course.code || course.name : "Course"} subtitle={course?.code ? course.name : undefined} />;
}
