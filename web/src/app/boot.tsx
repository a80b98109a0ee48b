// Starting the interface in either edition. The page's first script holds only this and the data
// layer's entry: the desktop edition asks `app_info` at once while the screens (the UI library and
// every component, ./screens) load beside it, so neither wait holds up the other.

import { createDesktopAdapter, isDesktopShell, setDatabase, type DbAdapter } from "../data/db";
import { trackSaves } from "../data/saves";
import { hasBackend, loadBackendClient } from "../cloud/client";
import { notifyOnWrite } from "../cloud/vault";
import { native, registerServiceWorker, showUpdateBar, type AppInfo } from "../platform";
import { headReadHandedOver } from "../data/web/startedWorker";
import { databaseWorker } from "../data/web/workerDatabase";
import { startFrameShown } from "./startFrame";
import { LOCAL_DATABASE_KEY, startLocalOpening } from "./web/localUser";

/**
 * Resolves once the window has drawn the frame the page painted before this script (at once when it
 * shows none). Evaluating the screens takes the page's only thread for a while; started first, it
 * would hold that drawing back until it is done.
 */
function afterFramePainted(): Promise<void> {
  if (!startFrameShown() || typeof requestAnimationFrame !== "function") return Promise.resolve();
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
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
  const screens = screensAfter.then(() => import("./screens"));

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
    const { renderApp, renderOpenFailure, prereadSettings } = await screens;
    if (failure !== null) renderOpenFailure(element, failure);
    else {
      const takeDown = renderApp(element, false, null, await prereadSettings());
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
  try {
    info = await native.appInfo();
  } catch {
    // without an answer the application starts and reports failures where they happen
  }
  const { renderApp, renderRecovery } = await screens;
  if (info?.startupError) {
    renderRecovery(element, info);
    return;
  }
  // The sync engine hears of every desktop write through notifyOnWrite.
  const wrap = options.wrapDesktopAdapter ?? notifyOnWrite;
  setDatabase(trackSaves(wrap(await createDesktopAdapter())));
  renderApp(element, true);
}
