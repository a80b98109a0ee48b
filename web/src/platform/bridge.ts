// The interface's only way to the native side: one method per native command it uses, each with its
// web-edition substitute or the desktop-only refusal, and the shell's dialogs, notifications, window
// theme, file URLs and the "backup-status" event. The SQL commands belong to the data layer.

import { ONLY_WEB_LINKS, webLink } from "../lib/webLinks";
import { isDesktopShell } from "./edition";
import { facility, shellFileUrl, type Unlisten } from "./shellFacilities";
import { DESKTOP_ONLY } from "./texts";
import type { AppInfo, BackupEntry, BackupInfo, BackupOverview, BackupState, GoogleOp, GoogleOpResult, PlayerStatus } from "./types";
import { webBackend, webFiles, type GenerateRequest, type GenerateResult, type PickFileOptions } from "./webEdition";

export const WEB_APP_INFO: AppInfo = {
  version: "preview",
  schemaVersion: 1,
  dataDir: "Your Quillbee account (synced privately)",
  startupError: null,
  dbPath: "",
  backupsDir: "",
  materialsDir: "",
};

export const SPOTIFY_REDIRECT_URI = "http://127.0.0.1:43821/callback";

export interface NativeOptions {
  /** Whether the desktop shell hosts the page; asked at each call. */
  desktop?: () => boolean;
  /** Opens a link in the browser (web edition). */
  openWindow?: (url: string) => void;
  /** The browser's own time-zone name (web edition). */
  timeZone?: () => string;
}

async function call<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const invoke = await facility("invoke");
  return invoke<T>(cmd, args);
}

export function createNative(options: NativeOptions = {}) {
  const desktop = options.desktop ?? isDesktopShell;
  const openWindow = options.openWindow ?? ((url: string) => void window.open(url, "_blank", "noopener"));
  const timeZone = options.timeZone ?? (() => Intl.DateTimeFormat().resolvedOptions().timeZone);

  /** A desktop-only command: in the browser it refuses before anything runs. */
  const desktopOnly = async <T,>(cmd: string, args?: Record<string, unknown>): Promise<T> => {
    if (!desktop()) throw DESKTOP_ONLY;
    return call<T>(cmd, args);
  };

  return {
    appInfo: async (): Promise<AppInfo> => (desktop() ? call<AppInfo>("app_info") : { ...WEB_APP_INFO }),
    backupOverview: () => desktopOnly<BackupOverview>("backup_overview"),
    backupCreate: (reason: "manual" | "pre-delete" = "manual") => desktopOnly<BackupEntry>("backup_create", { reason }),
    backupVerify: (path: string) => desktopOnly<BackupInfo>("backup_verify", { path }),
    backupRestore: (path: string) => desktopOnly<BackupInfo>("backup_restore", { path }),
    backupSaveCopy: (fileName: string, dest: string) => desktopOnly<null>("backup_save_copy", { fileName, dest }),
    exportJson: (dest: string) => desktopOnly<unknown>("export_json", { dest }),
    exportCsv: (destDir: string) => desktopOnly<unknown>("export_csv", { destDir }),
    materialImport: (src: string) => (desktop() ? call<unknown>("material_import", { src }) : webFiles().importWebFile(src)),
    materialDeleteFile: (path: string) =>
      desktop() ? call<unknown>("material_delete_file", { path }) : webFiles().webDeleteFile(path),
    materialReadText: (path: string) =>
      desktop() ? call<unknown>("material_read_text", { path }) : webFiles().webReadText(path),
    openPath: (path: string, reveal = false) =>
      desktop() ? call<unknown>("open_path", { path, reveal }) : webFiles().webOpenFile(path),
    openUrl: async (url: string): Promise<unknown> => {
      if (desktop()) return call<unknown>("open_url", { url });
      const link = webLink(url);
      if (!link) throw ONLY_WEB_LINKS;
      openWindow(link);
      return null;
    },
    spotifyStatus: () => desktopOnly<PlayerStatus>("spotify_status"),
    spotifyControl: (action: string, value?: number | string | null) =>
      desktopOnly<unknown>("spotify_control", { action, value: value ?? null }),
    spotifyAccount: async () =>
      desktop()
        ? call<{ connected: boolean; clientId: string | null; redirectUri: string }>("spotify_account_status")
        : { connected: false, clientId: null, redirectUri: SPOTIFY_REDIRECT_URI },
    spotifyConnect: (clientId: string) => desktopOnly<unknown>("spotify_connect", { clientId }),
    spotifyDisconnect: () => desktopOnly<unknown>("spotify_disconnect"),
    spotifyPlaylists: (clientId: string) => desktopOnly<unknown>("spotify_playlists", { clientId }),
    googleConnect: (clientId: string, clientSecret: string) =>
      desktopOnly<unknown>("google_connect", { clientId, clientSecret }),
    googleDisconnect: () => desktopOnly<unknown>("google_disconnect"),
    googleEnsureCalendar: (clientId: string, calendarId: string | null) =>
      desktopOnly<unknown>("google_ensure_calendar", { clientId, calendarId }),
    googleApply: (clientId: string, calendarId: string, ops: GoogleOp[]) =>
      desktopOnly<GoogleOpResult[]>("google_apply", { clientId, calendarId, ops }),
    googleDeleteCalendar: (clientId: string, calendarId: string) =>
      desktopOnly<unknown>("google_delete_calendar", { clientId, calendarId }),
    googleTimezone: async (): Promise<string> => (desktop() ? call<string>("google_timezone") : timeZone()),
    aiAvailable: async (): Promise<boolean> => {
      try {
        const status = await webBackend().status();
        return status.ai?.available === true;
      } catch {
        return false;
      }
    },
    aiGenerate: async (request: GenerateRequest, pdfPath?: string | null): Promise<GenerateResult> => {
      let bytes: Uint8Array | null = null;
      if (pdfPath) {
        bytes = desktop()
          ? new Uint8Array(await call<Uint8Array>("material_read_pdf", { path: pdfPath }))
          : await webFiles().webReadBytes(pdfPath);
      }
      return webBackend().aiGenerate(request, bytes);
    },
  };
}

export type Native = ReturnType<typeof createNative>;

export function createShellFacilities(options: Pick<NativeOptions, "desktop"> = {}) {
  const desktop = options.desktop ?? isDesktopShell;
  return {
    /** Calls the handler with each "backup-status" event; resolves to the function that stops it. */
    onBackupStatus: async (handler: (state: BackupState) => void): Promise<Unlisten> => {
      if (!desktop()) return () => {};
      const listen = await facility("listen");
      return listen<BackupState>("backup-status", handler);
    },
    /** Always a list: empty when cancelled. */
    pickFile: async ({ title, multiple = false, extensions, name }: PickFileOptions = {}): Promise<string[]> => {
      if (!desktop()) return webFiles().pickWebFiles({ title, multiple, extensions, name });
      const dialogs = await facility("dialogs");
      const chosen = await dialogs.open({
        title,
        directory: false,
        multiple,
        filters: extensions && extensions.length ? [{ name: name ?? "Files", extensions }] : undefined,
      });
      if (chosen === null || chosen === undefined) return [];
      return Array.isArray(chosen) ? chosen : [chosen];
    },
    pickFolder: async (title?: string): Promise<string | null> => {
      if (!desktop()) throw DESKTOP_ONLY;
      const dialogs = await facility("dialogs");
      const chosen = await dialogs.open({ title, directory: true, multiple: false });
      if (chosen === null || chosen === undefined) return null;
      return Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
    },
    pickSavePath: async (title: string, defaultPath: string, extensions: string[]): Promise<string | null> => {
      if (!desktop()) throw DESKTOP_ONLY;
      const dialogs = await facility("dialogs");
      const first = extensions[0] ?? "";
      return (
        (await dialogs.save({
          title,
          defaultPath,
          filters: extensions.length ? [{ name: first.toUpperCase(), extensions }] : undefined,
        })) ?? null
      );
    },
    /** A URL the web view may load for a file (previews of materials). */
    assetUrl: async (path: string): Promise<string> => (desktop() ? shellFileUrl(path) : webFiles().webFileUrl(path)),
    /** The native window's appearance; null follows the system. Failures are ignored. */
    setWindowTheme: async (theme: "light" | "dark" | null): Promise<void> => {
      if (!desktop()) return;
      try {
        await (await facility("currentWindow")).setTheme(theme);
      } catch {
        // the window keeps its appearance
      }
    },
    notifications: {
      permission: async (): Promise<"granted" | "default" | "denied"> => {
        if (!desktop()) return "denied";
        const n = await facility("notifications");
        return (await n.isPermissionGranted()) ? "granted" : "default";
      },
      request: async (): Promise<boolean> => {
        if (!desktop()) return false;
        const n = await facility("notifications");
        if (await n.isPermissionGranted()) return true;
        return (await n.requestPermission()) === "granted";
      },
      send: async (title: string, body: string): Promise<void> => {
        if (!desktop()) return;
        const n = await facility("notifications");
        if (await n.isPermissionGranted()) await n.send({ title, body });
      },
    },
  };
}

export const native: Native = createNative();
const shell = createShellFacilities();
export const { onBackupStatus, pickFile, pickFolder, pickSavePath, assetUrl, setWindowTheme, notifications } = shell;
