export { useApp, type AppContextValue, type Course } from "./context";
export { NAV_ITEMS, TAB_ROUTES, SETTINGS_ITEM, shortcutLabel, type NavItem } from "./nav";
export { routeKey, navReducer, type Route, type RouteName } from "./routes";
export { timeAgo, formatDateTime } from "./time";
export { SaveStatusLine, BackupLine } from "./StatusLines";
export { ComingSoon } from "./ComingSoon";
