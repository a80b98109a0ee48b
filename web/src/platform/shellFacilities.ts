// The desktop shell's facilities as the bridge sees them. Each is loaded on its first use, so the web
// edition never loads any of them. The command channel and events come from ../shell; dialogs,
// notifications, the window and file URLs are installed by boot with `configureShellFacilities`
// (where none is installed, each falls back to a harmless stand-in: dialogs answer "cancelled", the
// window theme stays as it is, notifications use the page's own Notification API when it has one).

import { invoke as shellInvoke } from "./shell/commands";

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown> | Uint8Array | ArrayBuffer) => Promise<T>;
export type Unlisten = () => void;
export type Listen = <T = unknown>(name: string, handler: (payload: T) => void) => Promise<Unlisten>;

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface ShellDialogs {
  /** The chosen path, the chosen paths, or null when cancelled. */
  open(options: OpenDialogOptions): Promise<string | string[] | null>;
  save(options: SaveDialogOptions): Promise<string | null>;
}

export interface ShellNotifications {
  isPermissionGranted(): Promise<boolean>;
  requestPermission(): Promise<string>;
  send(notification: { title: string; body: string }): void | Promise<void>;
}

export interface ShellWindow {
  setTheme(theme: "light" | "dark" | null): Promise<void> | void;
}

export interface ShellFacilityLoaders {
  invoke: () => Promise<Invoke>;
  listen: () => Promise<Listen>;
  dialogs: () => Promise<ShellDialogs>;
  notifications: () => Promise<ShellNotifications>;
  currentWindow: () => Promise<ShellWindow>;
}

const cancelledDialogs: ShellDialogs = {
  open: async () => null,
  save: async () => null,
};

/** The page's own notifications (the desktop web view offers them too). */
export const pageNotifications: ShellNotifications = {
  isPermissionGranted: async () => typeof Notification !== "undefined" && Notification.permission === "granted",
  requestPermission: async () =>
    typeof Notification === "undefined" ? "denied" : await Notification.requestPermission(),
  send: ({ title, body }) => {
    if (typeof Notification !== "undefined") new Notification(title, { body });
  },
};

const defaultLoaders: ShellFacilityLoaders = {
  invoke: async () => shellInvoke as Invoke,
  listen: async () => (await import("./shell/events")).listen as Listen,
  dialogs: async () => cancelledDialogs,
  notifications: async () => pageNotifications,
  currentWindow: async () => ({ setTheme: () => {} }),
};

let loaders: ShellFacilityLoaders = { ...defaultLoaders };
let fileUrlOf: (path: string) => string = () => "";

/** The shell's conversion of a file path into a URL of its file-preview scheme. */
export function configureFileUrl(convert: (path: string) => string): void {
  fileUrlOf = convert;
}

export function shellFileUrl(path: string): string {
  return fileUrlOf(path);
}
const loaded = new Map<keyof ShellFacilityLoaders, Promise<unknown>>();

/** Installs the shell's own facilities; facilities not given keep their current loader. */
export function configureShellFacilities(overrides: Partial<ShellFacilityLoaders>): void {
  loaders = { ...loaders, ...overrides };
  for (const key of Object.keys(overrides) as (keyof ShellFacilityLoaders)[]) loaded.delete(key);
}

/** Only for tests: back to the stand-ins. */
export function resetShellFacilities(): void {
  loaders = { ...defaultLoaders };
  fileUrlOf = () => "";
  loaded.clear();
}

export function facility<K extends keyof ShellFacilityLoaders>(key: K): ReturnType<ShellFacilityLoaders[K]> {
  let promise = loaded.get(key);
  if (!promise) {
    promise = loaders[key]();
    // A failed load is tried again on the next use.
    promise.catch(() => loaded.delete(key));
    loaded.set(key, promise);
  }
  return promise as ReturnType<ShellFacilityLoaders[K]>;
}

/** The attribute that marks the elements by which the window may be dragged. */
let dragAttribute = "data-quillbee-drag-region";

export function configureDragRegionAttribute(name: string): void {
  dragAttribute = name;
}

/** Props for an element that drags the window; buttons inside it stay clickable. */
export function dragRegion(): Record<string, string> {
  return { [dragAttribute]: "" };
}
