export { default } from "../../features/grades/GradesPage";
