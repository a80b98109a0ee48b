import { boot } from "./app/boot";
import { isDesktopShell } from "./data/db";
import { installShellFacilities } from "./shell/install";
import "./styles/app.css";

if (isDesktopShell()) installShellFacilities();
void boot();
