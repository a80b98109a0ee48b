import { useCallback, useEffect, useMemo, useReducer, useState, type ReactNode } from "react";
import { useQuery } from "../data/useQuery";
import { native, onBackupStatus, setWindowTheme, type AppInfo, type BackupState } from "../platform";
import { DEFAULT_SETTINGS, type AppSettings } from "../settings/defaults";
import { loadSettings, saveSection } from "../settings/settings";
import { listAllCourses } from "../data/entities";
import { applyAppearance } from "../app/appearance";
import { AppContext, type AppContextValue, type Course } from "./context";
import { HOME, navReducer, type Route } from "./routes";

const NO_COURSES: Course[] = [];

export interface AppProviderProps {
  isDesktop: boolean;
  children?: ReactNode;
}

export function AppProvider({ isDesktop, children }: AppProviderProps) {
  const [stack, dispatch] = useReducer(navReducer, [HOME]);
  const settingsQuery = useQuery<AppSettings>(["settings"], loadSettings);
  const coursesQuery = useQuery<Course[]>(["courses"], listAllCourses);
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [backupState, setBackupState] = useState<BackupState | null>(null);
  const [quickAddOpen, setQuickAddOpen] = useState(false);

  const settingsReady = settingsQuery.data !== undefined || settingsQuery.error !== null;
  const settings = settingsQuery.data ?? DEFAULT_SETTINGS;

  const refreshBackupState = useCallback(() => {
    native.backupOverview().then(
      (overview) => setBackupState(overview.state),
      () => {},
    );
  }, []);

  useEffect(() => {
    let live = true;
    native.appInfo().then(
      (reply) => live && setInfo(reply),
      () => {},
    );
    refreshBackupState();
    let stop: (() => void) | null = null;
    onBackupStatus((state) => live && setBackupState(state)).then(
      (unlisten) => (live ? (stop = unlisten) : unlisten()),
      () => {},
    );
    return () => {
      live = false;
      stop?.();
    };
  }, [refreshBackupState]);

  const appearance = settings.appearance;
  useEffect(() => {
    const theme = applyAppearance(document.documentElement, appearance);
    void setWindowTheme(theme);
  }, [appearance]);

  const navigate = useCallback((route: Route) => dispatch({ type: "navigate", route }), []);
  const goBack = useCallback(() => dispatch({ type: "back" }), []);
  const courses = coursesQuery.data ?? NO_COURSES;

  const value = useMemo<AppContextValue>(
    () => ({
      route: stack[stack.length - 1] ?? HOME,
      navigate,
      goBack,
      canGoBack: stack.length > 1,
      settings,
      updateSettings: saveSection,
      courses,
      courseById: new Map(courses.map((c) => [c.id, c])),
      info,
      backupState,
      refreshBackupState,
      quickAddOpen,
      setQuickAddOpen,
      isDesktop,
    }),
    [stack, navigate, goBack, settings, courses, info, backupState, refreshBackupState, quickAddOpen, isDesktop],
  );

  if (!settingsReady) return null;
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}
