export { default } from "../../features/insights/InsightsPage";
