export { useApp, type AppContextValue, type Course } from "../context/context";
export { NAV_ITEMS, TAB_ROUTES, SETTINGS_ITEM, shortcutLabel, type NavItem } from "./nav";
export { routeKey, navReducer, type Route, type RouteName } from "../context/routes";
export { timeAgo, formatDateTime } from "../lib/relativeTime";
export { SaveStatusLine, BackupLine } from "./StatusLines";
export { ComingSoon } from "./ComingSoon";
