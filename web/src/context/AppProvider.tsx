import { useCallback, useEffect, useMemo, useReducer, useState, type ReactNode } from "react";
import { listAllCourses, type Course } from "../data/entities";
import { preread, useQuery, type Preread } from "../data/useQuery";
import { native, onBackupStatus, type AppInfo, type BackupState } from "../platform";
import { DEFAULT_SETTINGS, loadSettings, saveSection, type AppSettings } from "../settings";
import { AppInfoContext, BackupStateContext } from "./appInfo";
import { CoursesContext } from "./courses";
import { EditionContext } from "./edition";
import { NavigationContext } from "./navigation";
import { QuickAddContext } from "./quickAdd";
import { HOME, navReducer, type Route } from "./routes";
import { SettingsContext } from "./settings";

const NO_COURSES: Course[] = [];

const SETTINGS_KEYS = ["settings"];

export interface AppProviderProps {
  isDesktop: boolean;
  /** The settings as read before the first render (`prereadSettings`); without them the provider reads them itself. */
  settings?: Preread<AppSettings>;
  children?: ReactNode;
}

/**
 * The settings read ahead of the provider's first render. Until it has them the provider draws
 * nothing, and the screens then come a render and a read later: the read would wait for that first
 * render to be on screen. Undefined when the read fails (the provider then tries itself).
 */
export function prereadSettings(): Promise<Preread<AppSettings> | undefined> {
  return preread(SETTINGS_KEYS, loadSettings).catch(() => undefined);
}

/** The route stack, the settings, the courses, the native side's state and the quick-add switch. */
export function AppProvider({ isDesktop, settings: firstSettings, children }: AppProviderProps) {
  const [stack, dispatch] = useReducer(navReducer, [HOME]);
  const settingsQuery = useQuery<AppSettings>(SETTINGS_KEYS, loadSettings, [], firstSettings);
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

  const navigate = useCallback((route: Route) => dispatch({ type: "navigate", route }), []);
  const goBack = useCallback(() => dispatch({ type: "back" }), []);
  const courses = coursesQuery.data ?? NO_COURSES;

  const navigation = useMemo(
    () => ({ route: stack[stack.length - 1] ?? HOME, navigate, goBack, canGoBack: stack.length > 1 }),
    [stack, navigate, goBack],
  );
  const settingsValue = useMemo(() => ({ settings, updateSettings: saveSection }), [settings]);
  const coursesValue = useMemo(() => ({ courses, courseById: new Map(courses.map((c) => [c.id, c])) }), [courses]);
  const infoValue = useMemo(() => ({ info }), [info]);
  const backupValue = useMemo(() => ({ backupState, refreshBackupState }), [backupState, refreshBackupState]);
  const quickAdd = useMemo(() => ({ quickAddOpen, setQuickAddOpen }), [quickAddOpen]);
  const edition = useMemo(() => ({ isDesktop }), [isDesktop]);

  if (!settingsReady) return null;
  return (
    <EditionContext.Provider value={edition}>
      <SettingsContext.Provider value={settingsValue}>
        <AppInfoContext.Provider value={infoValue}>
          <BackupStateContext.Provider value={backupValue}>
            <CoursesContext.Provider value={coursesValue}>
              <NavigationContext.Provider value={navigation}>
                <QuickAddContext.Provider value={quickAdd}>{children}</QuickAddContext.Provider>
              </NavigationContext.Provider>
            </CoursesContext.Provider>
          </BackupStateContext.Provider>
        </AppInfoContext.Provider>
      </SettingsContext.Provider>
    </EditionContext.Provider>
  );
}
