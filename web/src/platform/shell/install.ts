// Hands this shell's facilities to the native bridge: dialogs, notifications, the current window,
// file-preview addresses and drag regions. Called once at start in the desktop edition (the window or
// the headless shell); each facility's module loads on its first use.

import {
  configureDragRegionAttribute,
  configureFileUrl,
  configureShellFacilities,
  type OpenDialogOptions,
  type SaveDialogOptions,
  type ShellDialogs,
  type ShellFacilityLoaders,
  type ShellNotifications,
  type ShellWindow,
} from "../shellFacilities";
import { installCloseHook, type SaveActivity } from "./closeHook";
import { assetUrl, shellTransport } from "./commands";
import { DRAG_REGION_ATTRIBUTE, installDragRegions } from "./dragRegions";
import type { Dialogs } from "./dialogs";
import type { Notifications } from "./notifications";
import type { CurrentWindow } from "./window";

/** The bridge's dialog calls over this shell's dialogs. */
export function bridgeDialogs(dialogs: Dialogs): ShellDialogs {
  return {
    open: async ({ title, directory, multiple, filters }: OpenDialogOptions) => {
      if (directory) return dialogs.openFolder({ title });
      const paths = await dialogs.openFiles({ title, multiple, filters });
      if (multiple) return paths;
      return paths[0] ?? null;
    },
    save: (options: SaveDialogOptions) => dialogs.saveFile(options),
  };
}

export function bridgeNotifications(notifications: Notifications): ShellNotifications {
  return {
    isPermissionGranted: async () => (await notifications.permission()) === "granted",
    requestPermission: () => notifications.requestPermission(),
    send: ({ title, body }) => notifications.send(title, body),
  };
}

export function bridgeWindow(window: CurrentWindow): ShellWindow {
  return { setTheme: (theme) => window.setTheme(theme) };
}

const loaders: Pick<ShellFacilityLoaders, "dialogs" | "notifications" | "currentWindow"> = {
  dialogs: async () => {
    const { openFiles, openFolder, saveFile } = await import("./dialogs");
    return bridgeDialogs({ openFiles, openFolder, saveFile });
  },
  notifications: async () => {
    const { permission, requestPermission, sendNotification } = await import("./notifications");
    return bridgeNotifications({ permission, requestPermission, send: sendNotification });
  },
  currentWindow: async () => bridgeWindow((await import("./window")).currentWindow()),
};

let installed = false;

/**
 * Class of the document root when the title bar is drawn outside the page. Both shells of this
 * build have one: the window keeps the system's decorations, and the headless shell's page sits in a
 * browser tab. The page then keeps no band for overlaid window buttons; its drag regions stay.
 */
export const SYSTEM_TITLEBAR_CLASS = "system-titlebar";

export function markSystemTitleBar(root: Element = document.documentElement): void {
  root.classList.add(SYSTEM_TITLEBAR_CLASS);
}

/** Installs the facilities (once); later calls do nothing. `saves` is what the window waits for as it closes. */
export function installShellFacilities(saves: SaveActivity): void {
  if (installed) return;
  installed = true;
  markSystemTitleBar();
  configureShellFacilities(loaders);
  configureFileUrl(assetUrl);
  configureDragRegionAttribute(DRAG_REGION_ATTRIBUTE);
  installDragRegions(async () => (await import("./window")).currentWindow().startDragging());
  // Only the window closes under the page; a browser tab has its own pagehide flush.
  if (shellTransport(location.protocol) === "window") installCloseHook(window as unknown as Record<string, unknown>, saves);
}
