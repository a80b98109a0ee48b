// The application's context, as small hooks: each screen reads only what it uses.
export { AppProvider, type AppProviderProps } from "./AppProvider";
export { useNavigation, type Navigation } from "./navigation";
export { useSettings, type SettingsValue } from "./settings";
export { useMotionReduced } from "./motion";
export { useCourses, type CoursesValue } from "./courses";
export { useAppInfo, useBackupState, type BackupStateValue } from "./appInfo";
export { useQuickAdd, type QuickAddValue } from "./quickAdd";
export { useEdition, useShortcut, withShortcut } from "./edition";
export { useApp, type AppContextValue } from "./useApp";
export { HOME, MAX_STACK, navReducer, routeKey, type NavAction, type Route, type RouteName } from "./routes";
export { useFeatures, featuresFor, type Features } from "./features";
export { CloudContext, DesktopAuthContext, useCloud, useDesktopAuth, useSyncStatus, type DesktopAuth, type PendingFirstLink } from "./cloud";
export { DesktopCloud, type DesktopCloudProps } from "./DesktopCloud";
