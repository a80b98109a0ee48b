// The current window: its theme, and starting a window drag. In the headless shell the page runs in
// an ordinary browser tab, whose window is not the page's to change: both do nothing there.

import { shellTransport, type ShellTransport } from "./commands";
import { postShellMessage, type PostShellMessage } from "./messages";

export type WindowTheme = "light" | "dark" | null;

export interface CurrentWindow {
  /** The window's appearance: light, dark, or back to the system's with null. */
  setTheme(theme: WindowTheme): Promise<void>;
  /** Starts moving the window with the pointer that is pressed right now. */
  startDragging(): Promise<void>;
}

export function createCurrentWindow(transport: ShellTransport, post: PostShellMessage): CurrentWindow {
  if (transport !== "window") {
    return { setTheme: async () => {}, startDragging: async () => {} };
  }
  return {
    setTheme: async (theme) => {
      await post({ op: "theme", theme });
    },
    startDragging: async () => {
      await post({ op: "drag" });
    },
  };
}

let current: CurrentWindow | null = null;

/** The window this page runs in. */
export function currentWindow(): CurrentWindow {
  current ??= createCurrentWindow(shellTransport(location.protocol), postShellMessage);
  return current;
}
