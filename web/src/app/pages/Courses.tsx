export { default } from "../../courses/CoursesPage";
