// Starting the interface in either edition. The page's first script holds only this and the data
// layer's entry: the desktop edition asks `app_info` at once while the screens (the UI library and
// every component, ./screens) load beside it, so neither wait holds up the other.

import { createDesktopAdapter, isDesktopShell, setDatabase, type DbAdapter } from "../data/db";
import { trackSaves } from "../data/saves";
import { notifyOnWrite } from "../cloud/vault";
import { native, type AppInfo } from "../platform";

export interface BootOptions {
  /** Wraps the desktop adapter before it is installed (the desktop cloud sync hears of every write). */
  wrapDesktopAdapter?: (adapter: DbAdapter) => DbAdapter;
  /** The web edition's database; until the account gate installs one, an in-memory preview. */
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
      options.webDatabase ?? (async () => (await import("../data/memoryDatabase")).createMemoryDatabase());
    try {
      setDatabase(trackSaves(await open()));
    } catch (e) {
      console.error("The browser database could not be opened", e);
    }
    (await screens).renderApp(element, false);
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
