import { createContext, useContext } from "react";
import type { AppSettings, SettingsSection } from "../settings/defaults";
import type { AppInfo, BackupState } from "../platform";
import type { Route } from "./routes";

// The context holds full course rows, the same records the course screens read.
export type { Course } from "../data/entities";
import type { Course } from "../data/entities";

export interface AppContextValue {
  route: Route;
  navigate: (route: Route) => void;
  goBack: () => void;
  canGoBack: boolean;
  settings: AppSettings;
  updateSettings: <S extends SettingsSection>(section: S, value: AppSettings[S]) => Promise<void>;
  courses: Course[];
  courseById: Map<number, Course>;
  info: AppInfo | null;
  backupState: BackupState | null;
  refreshBackupState: () => void;
  quickAddOpen: boolean;
  setQuickAddOpen: (open: boolean) => void;
  isDesktop: boolean;
}

export const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error("useApp outside provider");
  return value;
}

/** For kit pieces that also render outside the application (previews, the recovery screen). */
export function useOptionalApp(): AppContextValue | null {
  return useContext(AppContext);
}
