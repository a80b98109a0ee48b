export { default } from "../../grades/GradesPage";
