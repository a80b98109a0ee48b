// Starting the interface in either edition.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { createDesktopAdapter, isDesktopShell, setDatabase, type DbAdapter } from "../data/db";
import { trackSaves } from "../data/saves";
import { native, type AppInfo } from "../platform";
import { App } from "./App";
import { Recovery } from "./Recovery";

export interface BootOptions {
  /** Wraps the desktop adapter before it is installed (the desktop cloud sync hears of every write). */
  wrapDesktopAdapter?: (adapter: DbAdapter) => DbAdapter;
  /** The web edition's database; until the account gate installs one, an in-memory preview. */
  webDatabase?: () => Promise<DbAdapter>;
}

export async function boot(options: BootOptions = {}): Promise<void> {
  const element = document.getElementById("root");
  if (!element) return;
  const root = createRoot(element);
  const desktop = isDesktopShell();

  if (!desktop) {
    document.documentElement.classList.add("no-vibrancy", "web");
    const open =
      options.webDatabase ?? (async () => (await import("../data/memoryDatabase")).createMemoryDatabase());
    try {
      setDatabase(trackSaves(await open()));
    } catch (e) {
      console.error("The browser database could not be opened", e);
    }
    root.render(
      <StrictMode>
        <App isDesktop={false} />
      </StrictMode>,
    );
    return;
  }

  let info: AppInfo | null = null;
  try {
    info = await native.appInfo();
  } catch {
    // without an answer the application starts and reports failures where they happen
  }
  if (info?.startupError) {
    root.render(
      <StrictMode>
        <Recovery info={info} />
      </StrictMode>,
    );
    return;
  }
  const wrap = options.wrapDesktopAdapter ?? ((a: DbAdapter) => a);
  setDatabase(trackSaves(wrap(await createDesktopAdapter())));
  root.render(
    <StrictMode>
      <App isDesktop />
    </StrictMode>,
  );
}
