export { default } from "../../features/courses/CoursesPage";
