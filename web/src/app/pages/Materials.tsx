export { default } from "../../features/materials/MaterialsPage";
