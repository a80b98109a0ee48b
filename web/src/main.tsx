import { boot } from "./app/boot";
import { installShellFacilities, isDesktopShell } from "./platform";
import "./styles/app.css";

if (isDesktopShell()) installShellFacilities();
void boot();
