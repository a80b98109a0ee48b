import { boot } from "./app/boot";
import { pageSaveActivity } from "./data/saves";
import { installShellFacilities, isDesktopShell, listenForInstallOffer } from "./platform";
import "./styles/app.css";

// The browser's install offer may come before the screens load: hold it from the start.
if (isDesktopShell()) installShellFacilities(pageSaveActivity);
else listenForInstallOffer();
void boot();
