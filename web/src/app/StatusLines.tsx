import { CircleAlert, Check, Loader2 } from "lucide-react";
import { useEffect, useState } from "react";
import { useSaveState } from "../data/saves";
import { cls } from "../ui/cls";
import { useBackupState, useEdition, useNavigation, useSyncStatus } from "../context";
import { webVault } from "../data/web/webExport";
import { desktopBackupLine, desktopSyncLine, saveLine, webSyncLine, type Dot } from "./statusText";

/** Ticks every 30 seconds so that relative times move on. */
function useNow(intervalMs = 30_000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs]);
  return now;
}

export function SaveStatusLine() {
  const state = useSaveState();
  const now = useNow();
  const line = saveLine(state, Math.max(now, Date.now()));
  return (
    <div className={cls("status-line", line.icon === "alert" && "error")} aria-live="polite" title={line.title}>
      {line.icon === "spinner" ? (
        <Loader2 size={13} className="spin" aria-hidden />
      ) : line.icon === "alert" ? (
        <CircleAlert size={13} aria-hidden />
      ) : (
        <Check size={13} className="ok" aria-hidden />
      )}
      <span className="status-text">{line.text}</span>
    </div>
  );
}

function DotMark({ dot }: { dot: Dot }) {
  return <span className={cls("status-dot", dot !== "plain" && dot)} aria-hidden />;
}

function StatusButton({ line, section }: { line: { text: string; dot: Dot }; section: "data" | "account" }) {
  const { navigate } = useNavigation();
  return (
    <button type="button" className="status-line status-button" title={line.text} onClick={() => navigate({ name: "settings", section })}>
      <DotMark dot={line.dot} />
      <span className="status-text">{line.text}</span>
    </button>
  );
}

/**
 * The desktop edition's backup line, with the account's sync line below it while signed in; the
 * web edition's sync line (its data is the account's, so its backup is the sync).
 */
export function BackupLine() {
  const { backupState } = useBackupState();
  const { isDesktop } = useEdition();
  const sync = useSyncStatus();
  const now = Math.max(useNow(), Date.now());
  if (!isDesktop) {
    // Without a sync engine, Settings' data section is where the browser's copy can be taken away.
    const keptInBrowser = !sync && webVault() !== null;
    return <StatusButton line={webSyncLine(sync, now, keptInBrowser)} section={keptInBrowser ? "data" : "account"} />;
  }
  return (
    <>
      <StatusButton line={desktopBackupLine(backupState, now)} section="data" />
      {sync && <StatusButton line={desktopSyncLine(sync, now)} section="account" />}
    </>
  );
}
