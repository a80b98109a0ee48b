// What the native side said about itself at start, and the state of its backups.
import { createContext, useContext } from "react";
import type { AppInfo, BackupState } from "../platform";
import { required } from "./required";

/** The `app_info` reply; null until it arrives, and after a failure. */
export const AppInfoContext = createContext<{ info: AppInfo | null } | null>(null);

export function useAppInfo(): AppInfo | null {
  return required(useContext(AppInfoContext), "useAppInfo").info;
}

export interface BackupStateValue {
  backupState: BackupState | null;
  refreshBackupState: () => void;
}

export const BackupStateContext = createContext<BackupStateValue | null>(null);

export function useBackupState(): BackupStateValue {
  return required(useContext(BackupStateContext), "useBackupState");
}
