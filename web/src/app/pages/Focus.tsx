export { default } from "../../features/focus/FocusPage";
