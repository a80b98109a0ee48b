// Which edition runs: the page inside the desktop program (its window or its headless shell), or the
// web edition in an ordinary browser.

import { shellTransport, WINDOW_PROTOCOL } from "./shell/commands";
import { shellSession } from "./shell/shellSession";

declare global {
  interface Window {
    /** Set by the desktop window's start-up script. */
    __QUILLBEE_SHELL__?: unknown;
  }
}

/**
 * Whether the page runs inside the desktop program: the window's own scheme or its injected object,
 * or the headless shell (whose address hands the page a one-time code, traded for a session of the tab's).
 */
export function isDesktopShell(): boolean {
  if (typeof window === "undefined") return false;
  if (window.__QUILLBEE_SHELL__ !== undefined) return true;
  try {
    if (window.location.protocol === WINDOW_PROTOCOL) return true;
    return shellTransport(window.location.protocol) === "headless" && shellSession().known();
  } catch {
    return false;
  }
}
