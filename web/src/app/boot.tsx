// Starting the interface in either edition. The page's first script holds only this and the data
// layer's entry: the desktop edition asks `app_info` at once, and reads the settings, while the
// screens (the UI library and every component, ./screens) load beside them, so no wait holds up
// another and the first render draws the screens themselves.

import { createDesktopAdapter, isDesktopShell, setDatabase, type DbAdapter } from "../data/db";
import { trackSaves } from "../data/saves";
import { installKeptEditStore, localKeptEditStore } from "../data/keptEdits";
import { safeLocalStorage } from "../lib/browserStorage";
import { hasBackend, loadBackendClient } from "../cloud/client";
import { notifyOnWrite } from "../cloud/vault";
import { native, registerServiceWorker, showUpdateBar, type AppInfo } from "../platform";
import { headReadHandedOver } from "../data/web/startedWorker";
import { databaseWorker } from "../data/web/workerDatabase";
import { startFrameShown } from "./startFrame";
import { LOCAL_DATABASE_KEY, startLocalOpening } from "./web/localUser";
import type { Preread } from "../data/preread";
import type { AppSettings } from "../settings/defaults";
import { prereadSettings } from "../settings/preread";
import { dateFormats, todayString } from "../lib/dates";

/** A step of start-up on the page's clock, for the window's start-up trace (which reports these marks). */
function markStartup(step: string): void {
  performance.mark?.(`quillbee:${step}`);
}

/** Whether the page has painted (its frame) already: then nothing is left for the screens to hold up. */
function firstPaintDone(): boolean {
  return typeof performance.getEntriesByType === "function" && performance.getEntriesByType("paint").length > 0;
}

/**
 * Resolves once the window has drawn the frame the page painted before this script (at once when it
 * shows none, or has painted it already). Evaluating the screens takes the page's only thread for a while; started first, it
 * would hold that drawing back until it is done.
 */
function afterFramePainted(): Promise<void> {
  if (!startFrameShown() || typeof requestAnimationFrame !== "function" || firstPaintDone()) return Promise.resolve();
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
}

/**
 * Formats the date Home's header shows, ahead of the first render. The engine loads its locale data
 * with the first date formatter made, several milliseconds of the first render otherwise; made here,
 * that happens while the page waits for the native side's first answer and the screens' script.
 */
function formatTheFirstScreensDate(): void {
  dateFormats.long(todayString());
}

export interface BootOptions {
  /** Wraps the desktop adapter before it is installed (the desktop cloud sync hears of every write). */
  wrapDesktopAdapter?: (adapter: DbAdapter) => DbAdapter;
  /**
   * Opens the web edition's database in a build without a backend (the browser's local user's data
   * by default). With a backend nothing opens here: the sign-in gate opens the signed-in user's
   * database once there is a session, and starts the sync around it.
   */
  webDatabase?: () => Promise<DbAdapter & { copied?: Promise<void> }>;
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export async function boot(options: BootOptions = {}): Promise<void> {
  const element = document.getElementById("root");
  if (!element) return;
  const desktop = isDesktopShell();
  const account = !desktop && hasBackend();
  // Without an account the page's head may be reading the stored file on this thread: evaluating the
  // screens (a fifth of a second) waits until it has handed it over, which it would otherwise hold
  // up, and runs while the worker opens the file.
  const screensAfter = (!desktop && !account && headReadHandedOver()) || afterFramePainted();
  const screens = screensAfter
    .then(() => {
      markStartup("screens-requested");
      return import("./screens");
    })
    .then((loaded) => {
      markStartup("screens-evaluated");
      return loaded;
    });

  if (!desktop) {
    // The database worker loads its engine while the page loads its screens (and the sign-in);
    // without an account it reads the browser's own data meanwhile too.
    databaseWorker(account ? null : LOCAL_DATABASE_KEY);
    document.documentElement.classList.add("no-vibrancy", "web");
    // Offline support belongs to the built web edition; the development server has no worker to register.
    const offline = () => {
      if (import.meta.env.PROD) void registerServiceWorker(showUpdateBar);
    };
    if (account) {
      const [client, { renderApp, renderOpenFailure }] = await Promise.all([
        loadBackendClient().catch((e: unknown) => (e instanceof Error ? e : new Error(String(e)))),
        screens,
      ]);
      if (client instanceof Error || client === null) renderOpenFailure(element, client?.message ?? "");
      else renderApp(element, false, client);
      offline();
      return;
    }
    const open =
      options.webDatabase ??
      (async () => {
        // The worker reads the stored file while the rest of the edition's start-up arrives.
        const started = startLocalOpening();
        const { openLocalDatabase } = await import("./web/startWebEdition");
        return openLocalDatabase(window, started);
      });
    let failure: string | null = null;
    let copied: Promise<void> | undefined;
    try {
      const opened = await open();
      copied = opened.copied;
      setDatabase(trackSaves(opened));
    } catch (e) {
      failure = messageOf(e);
    }
    // Read while the screens may still be arriving, as on the desktop.
    const settings = failure === null ? prereadSettings() : undefined;
    const { renderApp, renderOpenFailure } = await screens;
    if (failure !== null) renderOpenFailure(element, failure);
    else {
      const takeDown = renderApp(element, false, null, await settings);
      // The copy of an older file may still be on its way: no save runs before it has landed, and
      // had it failed, nothing was saved and the page says so as it does when the opening fails.
      // The application stops first, so none of its timers or reads outlives it.
      copied?.catch((e: unknown) => {
        takeDown();
        renderOpenFailure(element, messageOf(e));
      });
    }
    offline();
    return;
  }

  let info: AppInfo | null = null;
  const answer = native.appInfo();
  setTimeout(formatTheFirstScreensDate, 0);
  try {
    info = await answer;
  } catch {
    // without an answer the application starts and reports failures where they happen
  }
  // The data is open once start-up has succeeded: its settings are read while the screens are
  // still arriving, so that the first render draws the screens rather than an empty frame.
  let settings: Promise<Preread<AppSettings> | undefined> | undefined;
  if (!info?.startupError) {
    // The sync engine hears of every desktop write through notifyOnWrite.
    const wrap = options.wrapDesktopAdapter ?? notifyOnWrite;
    const database = trackSaves(wrap(await createDesktopAdapter()));
    setDatabase(database);
    // Edits that had not reached the database when the program last ended are written now.
    const storage = safeLocalStorage();
    if (storage) installKeptEditStore(localKeptEditStore(storage), (statements) => database.transaction(statements));
    settings = prereadSettings();
  }
  const { renderApp, renderRecovery } = await screens;
  if (info?.startupError) {
    renderRecovery(element, info);
    return;
  }
  const firstSettings = await settings;
  markStartup("first-render-started");
  renderApp(element, true, null, firstSettings);
}
