export { default } from "../../courses/CoursePage";
