export { App, AppProviders } from "./App";
export { NAV_ITEMS, TAB_ROUTES, SETTINGS_ITEM, shortcutLabel, type NavItem } from "./nav";
export { SaveStatusLine, BackupLine } from "./StatusLines";
export { ComingSoon } from "./ComingSoon";
