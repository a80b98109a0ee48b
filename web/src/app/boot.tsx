// Starting the interface in either edition. The page's first script holds only this and the data
// layer's entry: the desktop edition asks `app_info` at once while the screens (the UI library and
// every component, ./screens) load beside it, so neither wait holds up the other.

import { createDesktopAdapter, isDesktopShell, setDatabase, type DbAdapter } from "../data/db";
import { trackSaves } from "../data/saves";
import { notifyOnWrite } from "../cloud/vault";
import { native, registerServiceWorker, showUpdateBar, type AppInfo } from "../platform";

export interface BootOptions {
  /** Wraps the desktop adapter before it is installed (the desktop cloud sync hears of every write). */
  wrapDesktopAdapter?: (adapter: DbAdapter) => DbAdapter;
  /**
   * Opens the web edition's database. This is where the account plugs in: its sign-in gate opens the
   * signed-in user's database and starts the sync. Without it the browser's local user's data opens.
   */
  webDatabase?: () => Promise<DbAdapter>;
}

export async function boot(options: BootOptions = {}): Promise<void> {
  const element = document.getElementById("root");
  if (!element) return;
  const desktop = isDesktopShell();
  const screens = import("./screens");

  if (!desktop) {
    document.documentElement.classList.add("no-vibrancy", "web");
    const open =
      options.webDatabase ??
      (async () => {
        const { openUserDatabase, LOCAL_USER_ID } = await import("./web/startWebEdition");
        return openUserDatabase(LOCAL_USER_ID);
      });
    let failure: string | null = null;
    try {
      setDatabase(trackSaves(await open()));
    } catch (e) {
      failure = e instanceof Error ? e.message : String(e);
    }
    const { renderApp, renderOpenFailure } = await screens;
    if (failure !== null) renderOpenFailure(element, failure);
    else renderApp(element, false);
    // Offline support belongs to the built web edition; the development server has no worker to register.
    if (import.meta.env.PROD) void registerServiceWorker(showUpdateBar);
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
