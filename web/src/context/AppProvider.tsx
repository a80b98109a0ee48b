import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type ReactNode } from "react";
import { listAllCourses, paintableCourse, type Course } from "../data/entities";
import { dropReadsAhead, useQuery, type Preread } from "../data/useQuery";
import { native, onBackupStatus, type AppInfo, type BackupState } from "../platform";
import { DEFAULT_SETTINGS, loadSettings, saveSection, SETTINGS_KEYS, type AppSettings } from "../settings";
import { AppInfoContext, BackupStateContext } from "./appInfo";
import { CoursesContext } from "./courses";
import { EditionContext } from "./edition";
import { NavigationContext } from "./navigation";
import { QuickAddContext } from "./quickAdd";
import { HOME, navReducer, type Route } from "./routes";
import { SettingsContext } from "./settings";

const NO_COURSES: Course[] = [];

export interface AppProviderProps {
  isDesktop: boolean;
  /** The settings as read before the first render (`prereadSettings`); without them the provider reads them itself. */
  settings?: Preread<AppSettings>;
  /**
   * What a route needs loaded before it shows (its page's script, and for some pages the read of
   * their first screen): a promise of it, or null when it is there already. A route waits for it
   * up to `ROUTE_WAIT_MS`. It is given the settings of the moment, with which it may start the
   * page's reads.
   */
  prepareRoute?: ((route: Route, settings: AppSettings) => Promise<void> | null) | null;
  children?: ReactNode;
}

/**
 * How long a move to a page waits for the page's script before the page area shows its loading
 * state. A page that suspends is held back by React for 300 ms after that state appears, so that a
 * script which arrives a moment later does not flash it away; waiting briefly instead shows a
 * page whose script loads quickly at once, and a slow one after its loading state as before.
 */
export const ROUTE_WAIT_MS = 150;

/** The route stack, the settings, the courses, the native side's state and the quick-add switch. */
export function AppProvider({ isDesktop, settings: firstSettings, prepareRoute, children }: AppProviderProps) {
  const [stack, dispatch] = useReducer(navReducer, [HOME]);
  const settingsQuery = useQuery<AppSettings>(SETTINGS_KEYS, loadSettings, [], firstSettings);
  const coursesQuery = useQuery<Course[]>(["courses"], async () => (await listAllCourses()).map(paintableCourse));
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [backupState, setBackupState] = useState<BackupState | null>(null);
  const [quickAddOpen, setQuickAddOpen] = useState(false);

  const settingsReady = settingsQuery.data !== undefined || settingsQuery.error !== null;
  const settings = settingsQuery.data ?? DEFAULT_SETTINGS;
  // Read by a move when it is made, not when `navigate` was made.
  const settingsNow = useRef(settings);
  settingsNow.current = settings;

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

  // Each move counts: a move still waiting for its page's script is dropped once a later one is made.
  const moves = useRef(0);
  const navigate = useCallback(
    (route: Route) => {
      const move = ++moves.current;
      // Shows the route once, when its script is there or the wait is over, unless a later move came.
      const go = () => {
        if (moves.current !== move) return;
        moves.current++;
        dispatch({ type: "navigate", route });
      };
      dropReadsAhead();
      const preparing = prepareRoute?.(route, settingsNow.current) ?? null;
      if (!preparing) return go();
      const timer = setTimeout(go, ROUTE_WAIT_MS);
      // A script that fails to load fails again where the page renders, which says so.
      void preparing.then(go, go).finally(() => clearTimeout(timer));
    },
    [prepareRoute],
  );
  const goBack = useCallback(() => {
    moves.current++;
    dropReadsAhead();
    dispatch({ type: "back" });
  }, []);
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
