export { default } from "../../features/courses/CoursePage";
