export { default } from "../../courses/AssignmentsPage";
