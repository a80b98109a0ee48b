// Which edition runs: the page inside the desktop program (its window or its headless shell), or the
// web edition in an ordinary browser.

import { pageToken, shellTransport, WINDOW_PROTOCOL } from "./shell/commands";

declare global {
  interface Window {
    /** Set by the desktop window's start-up script. */
    __QUILLBEE_SHELL__?: unknown;
  }
}

/**
 * Whether the page runs inside the desktop program: the window's own scheme or its injected object,
 * or the headless shell (which hands the page its token in the address).
 */
export function isDesktopShell(): boolean {
  if (typeof window === "undefined") return false;
  if (window.__QUILLBEE_SHELL__ !== undefined) return true;
  try {
    if (window.location.protocol === WINDOW_PROTOCOL) return true;
    return shellTransport(window.location.protocol) === "headless" && pageToken() !== null;
  } catch {
    return false;
  }
}
