import { Fragment, useEffect, useState } from "react";
import { CompanionFigure } from "../shared/companion/CompanionFigure";
import { errorMessage } from "../data/errors";
import { native, pickFile, type AppInfo, type BackupEntry } from "../platform";
import { Button } from "../ui/controls";
import { ErrorBanner } from "../ui/layout";
import { formatDateTime } from "../lib/relativeTime";

export const RECOVERY_LIST_LIMIT = 12;

/** "pre-migration" reads "pre migration". */
export function reasonLabel(reason: string): string {
  return reason.replace("-", " ");
}

/**
 * The start-up error as the lines to show. The native side passes SQLite's own text, which has no
 * full stop ("file is not a database") and, from an integrity check, can span several lines; the
 * sentence after it must not run on from an unfinished one, and each checked line keeps its own line.
 */
export function errorLines(text: string): string[] {
  const lines = text
    .split(/\r?\n/)
    .map((line) => line.trimEnd())
    .filter((line) => line.trim() !== "");
  const last = lines.length - 1;
  if (last < 0) return [];
  if (!/[.!?…]["”’)]*$/.test(lines[last]!)) lines[last] += ".";
  return lines;
}

export interface RecoveryProps {
  info: AppInfo;
  onRestored?: () => void;
}

/** Shown instead of the application when the data could not be opened at start-up. */
export function Recovery({ info, onRestored = () => window.location.reload() }: RecoveryProps) {
  const [backups, setBackups] = useState<BackupEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [restoring, setRestoring] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    native.backupOverview().then(
      (overview) => live && setBackups(overview.backups),
      (e: unknown) => {
        if (!live) return;
        setError(errorMessage(e));
        setBackups([]);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const restore = async (path: string) => {
    setRestoring(path);
    try {
      await native.backupRestore(path);
      onRestored();
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setRestoring(null);
    }
  };

  const chooseFile = async () => {
    try {
      const [path] = await pickFile({ title: "Choose a Quillbee backup", extensions: ["sqlite3", "db"], name: "Quillbee backup" });
      if (path) await restore(path);
    } catch (e) {
      setError(errorMessage(e));
    }
  };

  return (
    <div className="recovery">
      <div className="recovery-card stack gap-16">
        <CompanionFigure mood="idle" size={110} />
        <h1 className="display">Quillbee couldn’t open your data</h1>
        <p className="selectable recovery-error">
          {errorLines(info.startupError ?? "").map((line, i) => (
            <Fragment key={i}>
              {i > 0 && <br />}
              {line}
            </Fragment>
          ))}
          {" Your files have not been changed. You can restore one of your backups below — the current file will be kept alongside it, not deleted."}
        </p>
        <p className="muted selectable">Data folder: {info.dataDir}</p>
        {error && <ErrorBanner error={error} />}
        {backups !== null && (
          <div className="group recovery-list">
            {backups.length === 0 ? (
              <div className="row muted">No backups found in the Backups folder.</div>
            ) : (
              backups.slice(0, RECOVERY_LIST_LIMIT).map((b) => (
                <div key={b.path} className="row">
                  <div className="grow">
                    <div>{formatDateTime(b.createdAt)}</div>
                    <div className="faint">{reasonLabel(b.reason)}</div>
                  </div>
                  <Button size="sm" busy={restoring === b.path} disabled={restoring !== null && restoring !== b.path} onClick={() => restore(b.path)}>
                    Restore
                  </Button>
                </div>
              ))
            )}
          </div>
        )}
        <div className="hstack gap-8">
          <Button onClick={chooseFile} disabled={restoring !== null}>
            Choose a backup file…
          </Button>
          <Button variant="ghost" onClick={() => void native.openPath(info.dataDir).catch(() => {})}>
            Show data folder
          </Button>
        </div>
      </div>
    </div>
  );
}
