// Which keyboard shortcuts the interface may name. A browser handles some keys itself before a page
// hears of them (a new window, a new tab, closing, quitting), and no page can take them back, so a
// text that names one of them promises what the page cannot do. The desktop window hands the page
// every key; an installed app's own window in Chromium does too; a browser tab does not, and Firefox
// keeps its keys in every window it opens (on Linux it cannot install the app into a window of its own).

import { runsAsInstalledApp } from "./installOffer";

/** Where the page runs, as far as keys go. */
export interface KeyContext {
  edition: "desktop" | "web";
  browser: "firefox" | "other";
  /** The web edition runs as an installed application, in a window of its own. */
  installed: boolean;
}

/**
 * Keys that browsers keep for themselves on Linux and Windows, written as the interface writes its
 * shortcuts: Firefox's own set, which a Chromium tab keeps too.
 */
export const BROWSER_KEPT_KEYS: readonly string[] = ["Ctrl+N", "Ctrl+T", "Ctrl+W", "Ctrl+Q", "Ctrl+Shift+W", "Ctrl+Shift+P", "Ctrl+Shift+N", "Ctrl+Tab"];

/** Whether a press of `combo` ("Ctrl+N") reaches the page where it runs. */
export function keyReachesPage(combo: string, context: KeyContext): boolean {
  if (context.edition === "desktop" || !BROWSER_KEPT_KEYS.includes(combo)) return true;
  return context.browser !== "firefox" && context.installed;
}

/** The shortcut as it may be shown where the page runs, or null when the page never hears it. */
export function shownShortcut(combo: string, context: KeyContext): string | null {
  return keyReachesPage(combo, context) ? combo : null;
}

/** A label with its shortcut in parentheses ("New assignment (Ctrl+N)"), or the label alone without one. */
export function withShortcut(label: string, shortcut: string | null): string {
  return shortcut ? `${label} (${shortcut})` : label;
}

/** Where this page runs. */
export function currentKeyContext(isDesktop: boolean, win: Window = window): KeyContext {
  if (isDesktop) return { edition: "desktop", browser: "other", installed: false };
  const agent = win.navigator?.userAgent ?? "";
  return { edition: "web", browser: /\bFirefox\//.test(agent) ? "firefox" : "other", installed: runsAsInstalledApp(win) };
}
