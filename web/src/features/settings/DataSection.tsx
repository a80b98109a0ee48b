// Data & backups. The desktop edition: the backup status and its failure banner, automatic backups,
// the list with save-a-copy and restore, restore from a file, the exports and where the data lives.
// The web edition: the whole file and a JSON export of the database it keeps in the browser, and,
// signed in, bringing in a file saved by the desktop app in place of the account's data.
import { CircleCheck, CircleAlert, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { useAppInfo, useBackupState, useCloud, useEdition } from "../../context";
import { formatDateTime, timeAgo } from "../../lib/relativeTime";
import { errorMessage } from "../../data/errors";
import { useQuery } from "../../data/useQuery";
import { backupFileName, exportFileName, exportTablesJson, webVault } from "../../data/web/webExport";
import { native, pickFile, pickFolder, pickSavePath, webFiles, type BackupEntry, type BackupInfo } from "../../platform";
import { Button, Modal, Select, Skeleton, formatBytes, useConfirm, useToast } from "../../ui";
import { VirtualRows, type VirtualRowProps } from "../../ui/VirtualRows";
import {
  cloudRowHint,
  exportJsonFileName,
  failureBannerText,
  INTERVAL_OPTIONS,
  KEEP_OPTIONS,
  NO_ACCOUNT,
  KEEP_HINT,
  reasonLabel,
  showAllLabel,
  visibleBackups,
  withCurrent,
  type AccountState,
} from "./backupTexts";
import { CANCELLED, Group, Row, useSectionActions, useSettingsSection } from "./parts";

/** How long the "Restored" toast shows before the page starts again on the restored data. */
export const RELOAD_AFTER_RESTORE_MS = 600;

export interface DataSectionProps {
  account?: AccountState;
  /** Starts the page again; the restored data is read from scratch. */
  reload?: () => void;
}

export function DataSection(props: DataSectionProps) {
  const { isDesktop } = useEdition();
  return isDesktop ? <DesktopData {...props} /> : <WebData reload={props.reload} />;
}

/** Hands the browser a file to save. */
function download(name: string, content: BlobPart, type: string): void {
  const url = URL.createObjectURL(new Blob([content], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The browser has taken the file once the click's task has run.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

/** The files a desktop backup or copy may be saved as. */
export const BACKUP_EXTENSIONS = ["sqlite3", "sqlite", "db"];

function WebData({ reload = () => location.reload() }: { reload?: () => void }) {
  const toast = useToast();
  const confirm = useConfirm();
  const cloud = useCloud();
  const [busy, setBusy] = useState<"backup" | "json" | "bring-in" | null>(null);
  const vault = webVault();
  if (!vault) return <PreviewData />;
  const bringIn = async () => {
    const [token] = await pickFile({ title: "Choose a Quillbee backup", multiple: false, extensions: BACKUP_EXTENSIONS });
    if (!token || !cloud) return;
    setBusy("bring-in");
    try {
      const bytes = new Uint8Array(await webFiles().takePicked(token).arrayBuffer());
      const check = await vault.inspect(bytes);
      if (!check.ok) throw new Error(check.reason);
      const sure = await confirm({
        title: "Replace your data with this backup?",
        message:
          "Everything in your account is replaced with the contents of this file, on all your devices. Your current data stays restorable in Cloud backups.",
        confirmLabel: "Replace",
      });
      if (!sure) return;
      await cloud.engine.replaceWithFile(bytes);
      reload();
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    } finally {
      setBusy(null);
    }
  };
  const run = async (which: "backup" | "json") => {
    setBusy(which);
    try {
      const now = new Date();
      if (which === "backup") {
        await vault.flush();
        download(backupFileName(now), (await vault.exportBytes()) as BlobPart, "application/vnd.sqlite3");
      } else {
        download(exportFileName(now), await exportTablesJson(vault, now), "application/json");
      }
    } catch (e) {
      toast.show(e instanceof Error ? e.message : String(e), { tone: "error" });
    } finally {
      setBusy(null);
    }
  };
  return (
    <Group title="Your data" description="Take your data with you any time. A full backup can also be opened by the Quillbee desktop app.">
      <Row label="Download a full backup" hint="One .sqlite3 file with everything.">
        <Button busy={busy === "backup"} onClick={() => void run("backup")}>
          Download
        </Button>
      </Row>
      <Row label="Export as JSON" hint="Readable by other apps and spreadsheets.">
        <Button busy={busy === "json"} onClick={() => void run("json")}>
          Export
        </Button>
      </Row>
      {cloud && (
        <Row
          label="Bring in data from the desktop app"
          hint="In the desktop app: Settings › Data & backups › Save a copy. Then choose that file here. It replaces what’s in your account (your current data stays restorable)."
        >
          <Button busy={busy === "bring-in"} onClick={() => void bringIn()}>
            Choose file
          </Button>
        </Row>
      )}
    </Group>
  );
}

function PreviewData() {
  return (
    <Group title="Data & backups">
      <Row label="Browser preview" hint="This preview keeps data in memory only. Sign in to the web app to save and sync your data." />
    </Group>
  );
}

function RestoreDialog({ info, onClose, onRestore, busy }: { info: BackupInfo | null; onClose: () => void; onRestore: () => void; busy: boolean }) {
  return (
    <Modal
      open={info !== null}
      onClose={onClose}
      size="narrow"
      title="Restore this backup?"
      description={info?.createdAt ? `Made ${formatDateTime(info.createdAt)}` : undefined}
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" busy={busy} onClick={onRestore}>
            Restore
          </Button>
        </>
      }
    >
      {info && (
        <div className="stack gap-8">
          <p>This backup passed its integrity check and contains:</p>
          <dl className="restore-counts">
            {(
              [
                ["Courses", info.courses],
                ["Assignments", info.assignments],
                ["Study sessions", info.studySessions],
                ["Notes", info.notes],
              ] as const
            ).map(([label, n]) => (
              <div key={label}>
                <dt>{label}</dt>
                <dd>{n}</dd>
              </div>
            ))}
          </dl>
          <p className="muted">Your current data will be backed up first, then replaced with this backup.</p>
        </div>
      )}
    </Modal>
  );
}

/** A backup row's height before it is measured: the date over its reason and size, with two buttons. */
const BACKUP_ROW_HEIGHT = 57;

function BackupRow({
  place,
  entry,
  busy,
  onSave,
  onRestore,
}: {
  place: VirtualRowProps;
  entry: BackupEntry;
  busy: string | null;
  onSave: () => void;
  onRestore: () => void;
}) {
  const size = formatBytes(entry.sizeBytes);
  return (
    <Row
      place={place}
      className="backup-row"
      label={formatDateTime(entry.createdAt)}
      hint={
        <>
          <span className="backup-reason">{reasonLabel(entry.reason)}</span>
          {size && <span className="backup-size">{` · ${size}`}</span>}
        </>
      }
    >
      <Button size="sm" busy={busy === `copy:${entry.path}`} onClick={onSave}>
        Save a copy…
      </Button>
      <Button size="sm" busy={busy === `verify:${entry.path}`} onClick={onRestore}>
        Restore…
      </Button>
    </Row>
  );
}

function DesktopData({ account = NO_ACCOUNT, reload = () => window.location.reload() }: DataSectionProps) {
  const info = useAppInfo();
  const cloud = useCloud();
  const { backupState } = useBackupState();
  const toast = useToast();
  const confirm = useConfirm();
  // The overview is read again when the settings change, after each action and on each backup event.
  const overview = useQuery(["settings"], () => native.backupOverview(), [backupState]);
  const { busy, run } = useSectionActions(overview.reload);
  const [backup, updateBackup] = useSettingsSection("backup");
  const [showAll, setShowAll] = useState(false);
  const [restoring, setRestoring] = useState<BackupInfo | null>(null);

  const data = overview.data;
  const state = data?.state ?? backupState;
  const banner = failureBannerText(state, formatDateTime);
  const backups = data?.backups ?? [];
  const link = showAllLabel(backups.length, showAll);
  const shown = visibleBackups(backups, showAll);

  const backUpNow = (success: string) => run("backup", () => native.backupCreate("manual"), success);

  const verifyThen = (name: string, path: string) =>
    run(name, async () => {
      setRestoring(await native.backupVerify(path));
    });

  const restoreFromFile = () =>
    run("file", async () => {
      const [path] = await pickFile({ title: "Choose a Quillbee backup", extensions: ["sqlite3", "db"], name: "Quillbee backup" });
      if (!path) return CANCELLED;
      setRestoring(await native.backupVerify(path));
    });

  const restore = async () => {
    const chosen = restoring;
    if (!chosen) return;
    // The question replaces the dialog rather than stacking on it: one dialog holds the focus at a time.
    setRestoring(null);
    const ok = await confirm({
      title: "Replace your current data?",
      message: "A backup of your current data is made first, so you can undo this by restoring that copy.",
      confirmLabel: "Restore",
    });
    if (!ok) return;
    const done = await run("restore", () => native.backupRestore(chosen.path));
    if (done) {
      // The native side replaced the data behind the sync's back: signed in, the restored data must
      // become the account's newest version, or the next version from another device would replace
      // it with no copy kept. The restore itself has succeeded either way.
      await cloud?.engine.markChanged().catch(() => {});
      toast.show("Restored. Reloading…");
      setTimeout(reload, RELOAD_AFTER_RESTORE_MS);
    }
  };

  const saveCopy = (entry: BackupEntry) =>
    run(
      `copy:${entry.path}`,
      async () => {
        const dest = await pickSavePath("Save a copy of this backup", entry.fileName, ["sqlite3"]);
        if (!dest) return CANCELLED;
        await native.backupSaveCopy(entry.fileName, dest);
      },
      "Copy saved and verified",
    );

  const exportJson = () =>
    run(
      "json",
      async () => {
        const dest = await pickSavePath("Export Quillbee data", exportJsonFileName(new Date()), ["json"]);
        if (!dest) return CANCELLED;
        await native.exportJson(dest);
      },
      "Exported",
    );

  const exportCsv = () =>
    run(
      "csv",
      async () => {
        const dir = await pickFolder("Choose where to save the CSV export");
        if (!dir) return CANCELLED;
        await native.exportCsv(dir);
      },
      "Exported CSV files",
    );

  const cloudHint = cloudRowHint(account);

  return (
    <>
      {banner && (
        <div className="banner warn" role="alert">
          <TriangleAlert size={16} aria-hidden />
          <div className="grow">{banner}</div>
          <Button size="sm" busy={busy === "backup"} onClick={() => void backUpNow("Backup created")}>
            Try again
          </Button>
        </div>
      )}
      {overview.error && !data && <div className="banner warn" role="alert">{overview.error}</div>}

      <Group title="Backups" description="Every backup is a complete, verified copy of your database.">
        {state?.lastSuccessAt ? (
          <Row
            label={
              <span className="status-ok">
                <CircleCheck size={15} aria-hidden /> {`Last backup ${timeAgo(state.lastSuccessAt)}`}
              </span>
            }
            hint={formatDateTime(state.lastSuccessAt)}
          >
            <Button variant="primary" busy={busy === "backup"} onClick={() => void backUpNow("Backup created and verified")}>
              Back up now
            </Button>
          </Row>
        ) : (
          <Row
            label={
              <span className="status-amber">
                <CircleAlert size={15} aria-hidden /> No backup yet
              </span>
            }
            hint="One will be made automatically once you’ve added some data."
          >
            <Button variant="primary" busy={busy === "backup"} onClick={() => void backUpNow("Backup created and verified")}>
              Back up now
            </Button>
          </Row>
        )}
        <Row
          label="Automatic backups"
          hint="Also made when the app opens (at most twice a day), before updates, restores and permanent deletes."
        >
          <Select
            aria-label="Automatic backups"
            style={{ width: 150 }}
            value={String(backup.intervalHours)}
            onChange={(e) => void updateBackup({ intervalHours: Number(e.target.value) })}
          >
            {INTERVAL_OPTIONS.map((o) => (
              <option key={o.hours} value={o.hours}>
                {o.label}
              </option>
            ))}
            {!INTERVAL_OPTIONS.some((o) => o.hours === backup.intervalHours) && (
              <option value={backup.intervalHours}>{`Every ${backup.intervalHours} hours`}</option>
            )}
          </Select>
        </Row>
        <Row label="Automatic copies to keep" hint={KEEP_HINT}>
          <Select
            aria-label="Automatic copies to keep"
            style={{ width: 90 }}
            value={String(backup.keep)}
            onChange={(e) => void updateBackup({ keep: Number(e.target.value) })}
          >
            {withCurrent(KEEP_OPTIONS, backup.keep).map((n) => (
              <option key={n} value={n}>
                {n}
              </option>
            ))}
          </Select>
        </Row>
        {overview.loading && !data ? (
          <div className="row">
            <div className="grow">
              <Skeleton count={2} />
            </div>
          </div>
        ) : (
          // "Show all" may list hundreds: only the rows near the screen are drawn.
          <div className="virtual-list" role="list" aria-label="Backups">
            <VirtualRows
              count={shown.length}
              estimateSize={BACKUP_ROW_HEIGHT}
              rowKey={(i) => shown[i]!.path}
              renderRow={(i, place) => {
                const entry = shown[i]!;
                return (
                  <BackupRow
                    place={place}
                    entry={entry}
                    busy={busy}
                    onSave={() => void saveCopy(entry)}
                    onRestore={() => void verifyThen(`verify:${entry.path}`, entry.path)}
                  />
                );
              }}
            />
          </div>
        )}
        {link && (
          <div className="row settings-link-row">
            <button type="button" className="link-button" onClick={() => setShowAll((v) => !v)}>
              {link}
            </button>
          </div>
        )}
        <div className="row settings-footer-row">
          <Button size="sm" busy={busy === "file"} onClick={() => void restoreFromFile()}>
            Restore from a file…
          </Button>
          <Button size="sm" variant="ghost" onClick={() => void run("reveal", () => native.openPath(data?.folder ?? info?.backupsDir ?? ""))}>
            Show backups in the file manager
          </Button>
        </div>
      </Group>

      <Group title="Export" description="Open formats you can keep anywhere. Exporting never changes your data.">
        <Row label="Everything as JSON" hint="All courses, assignments, grades, sessions, notes, cards and settings in one file.">
          <Button busy={busy === "json"} onClick={() => void exportJson()}>
            Export JSON…
          </Button>
        </Row>
        <Row label="Spreadsheets (CSV)" hint="A folder of CSV files for spreadsheet apps such as LibreOffice Calc or Excel.">
          <Button busy={busy === "csv"} onClick={() => void exportCsv()}>
            Export CSV…
          </Button>
        </Row>
      </Group>

      <Group title="Where your data lives">
        <Row label="Data folder" hint={<span className="selectable settings-path">{info?.dataDir ?? ""}</span>}>
          <Button size="sm" disabled={!info?.dataDir} onClick={() => void run("open-data", () => native.openPath(info?.dataDir ?? ""))}>
            Show in file manager
          </Button>
        </Row>
        {cloudHint && <Row label="Cloud backup and sync" hint={cloudHint} />}
      </Group>

      <RestoreDialog info={restoring} busy={busy === "restore"} onClose={() => setRestoring(null)} onRestore={() => void restore()} />
    </>
  );
}
