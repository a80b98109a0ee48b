export { default } from "../../features/courses/AssignmentsPage";
