import { useEffect, useState } from "react";
import { invoke } from "./shell/commands";

/** The reply of the native `app_info` command. */
export interface AppInfo {
  version: string;
  schemaVersion: number;
  dataDir: string;
  dbPath: string;
  backupsDir: string;
  materialsDir: string;
  startupError: string | null;
}

type Status =
  | { state: "waiting" }
  | { state: "ready"; info: AppInfo }
  | { state: "failed"; error: string };

const appInfo = () => invoke<AppInfo>("app_info");

/** A first page that shows the shell answers: the program's version and its data folder. */
export function ShellCheck({
  loadInfo = appInfo,
}: {
  loadInfo?: () => Promise<AppInfo>;
}) {
  const [status, setStatus] = useState<Status>({ state: "waiting" });

  useEffect(() => {
    let live = true;
    loadInfo().then(
      (info) => live && setStatus({ state: "ready", info }),
      (error: unknown) => live && setStatus({ state: "failed", error: String(error) }),
    );
    return () => {
      live = false;
    };
  }, [loadInfo]);

  return (
    <main className="shell-check">
      <h1>Quillbee</h1>
      {status.state === "waiting" && <p className="muted">Starting…</p>}
      {status.state === "failed" && (
        <p className="error" role="alert">
          {status.error}
        </p>
      )}
      {status.state === "ready" && (
        <dl>
          <dt>Version</dt>
          <dd data-testid="version">{status.info.version}</dd>
          <dt>Data folder</dt>
          <dd data-testid="data-dir" className="path">
            {status.info.dataDir}
          </dd>
          {status.info.startupError !== null && (
            <>
              <dt>Start-up error</dt>
              <dd className="error">{status.info.startupError}</dd>
            </>
          )}
        </dl>
      )}
    </main>
  );
}
