// Everything the small hooks give, at once. Screens use the hooks they need, so that a change of one
// value re-renders only its readers; this whole view is for the few places that want it all (the
// test harness among them).
import { useContext } from "react";
import type { AppInfo } from "../platform";
import { AppInfoContext, BackupStateContext, type BackupStateValue } from "./appInfo";
import { CoursesContext, type CoursesValue } from "./courses";
import { EditionContext } from "./edition";
import { NavigationContext, type Navigation } from "./navigation";
import { QuickAddContext, type QuickAddValue } from "./quickAdd";
import { required } from "./required";
import { SettingsContext, type SettingsValue } from "./settings";

export type AppContextValue = Navigation &
  SettingsValue &
  CoursesValue &
  BackupStateValue &
  QuickAddValue & { info: AppInfo | null; isDesktop: boolean };

export function useApp(): AppContextValue {
  const navigation = useContext(NavigationContext);
  const settings = useContext(SettingsContext);
  const courses = useContext(CoursesContext);
  const info = useContext(AppInfoContext);
  const backup = useContext(BackupStateContext);
  const quickAdd = useContext(QuickAddContext);
  const edition = useContext(EditionContext);
  return {
    ...required(navigation, "useApp"),
    ...required(settings, "useApp"),
    ...required(courses, "useApp"),
    ...required(backup, "useApp"),
    ...required(quickAdd, "useApp"),
    info: required(info, "useApp").info,
    isDesktop: required(edition, "useApp").isDesktop,
  };
}
