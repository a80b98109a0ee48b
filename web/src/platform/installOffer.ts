// The browser's offer to install the web edition as an application ("beforeinstallprompt"), held
// from the moment the main module loads so that a banner shown later can still use it.

export const INSTALL_DISMISSED_KEY = "quillbee.install-dismissed";

/** The part of the browser's install event the page uses. */
export interface InstallPromptEvent extends Event {
  prompt(): Promise<unknown>;
  userChoice: Promise<{ outcome: string }>;
}

let offer: InstallPromptEvent | null = null;
const listeners = new Set<() => void>();

function changed(): void {
  for (const listener of [...listeners]) listener();
}

/** Starts listening for the offer and for "appinstalled" (which drops it); answers the undo. */
export function listenForInstallOffer(target: Window = window): () => void {
  const onOffer = (e: Event) => {
    e.preventDefault();
    offer = e as InstallPromptEvent;
    changed();
  };
  const onInstalled = () => {
    offer = null;
    changed();
  };
  target.addEventListener("beforeinstallprompt", onOffer);
  target.addEventListener("appinstalled", onInstalled);
  return () => {
    target.removeEventListener("beforeinstallprompt", onOffer);
    target.removeEventListener("appinstalled", onInstalled);
  };
}

export function heldInstallOffer(): InstallPromptEvent | null {
  return offer;
}

export function onInstallOfferChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Shows the browser's install prompt, waits for the user's choice and drops the offer. */
export async function promptInstall(): Promise<void> {
  const held = offer;
  if (!held) return;
  try {
    await held.prompt();
    await held.userChoice;
  } finally {
    offer = null;
    changed();
  }
}

/** Whether the page already runs as an installed application. */
export function runsAsInstalledApp(win: Window = window): boolean {
  const mode = (query: string) => (typeof win.matchMedia === "function" ? win.matchMedia(query).matches : false);
  return mode("(display-mode: standalone)") || mode("(display-mode: window-controls-overlay)");
}

/** The dismissal flag, ignored when the address asks for the banner with `install`. */
export function installDismissed(win: Window = window): boolean {
  if (new URLSearchParams(win.location.search).has("install")) return false;
  try {
    return win.localStorage.getItem(INSTALL_DISMISSED_KEY) === "1";
  } catch {
    return false;
  }
}

export function rememberInstallDismissed(win: Window = window): void {
  try {
    win.localStorage.setItem(INSTALL_DISMISSED_KEY, "1");
  } catch {
    // the banner stays hidden for this page all the same
  }
}

/** Only for tests: forget any held offer. */
export function resetInstallOfferForTests(): void {
  offer = null;
  listeners.clear();
}
