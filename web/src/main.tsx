import { boot } from "./app/boot";
import { pageSaveActivity } from "./data/saves";
import { installShellFacilities, isDesktopShell } from "./platform";
import "./styles/app.css";

if (isDesktopShell()) installShellFacilities(pageSaveActivity);
void boot();
