export { default } from "../../features/planner/PlannerPage";
