// Whether the backups are failing, as the status line and the Settings page both say it.
import type { BackupState } from "../platform";

/** A failure counts while no success is newer (the UTC texts compare in time order). */
export function backupFailed(state: BackupState | null): boolean {
  if (!state?.lastFailureAt) return false;
  return !state.lastSuccessAt || state.lastSuccessAt < state.lastFailureAt;
}
