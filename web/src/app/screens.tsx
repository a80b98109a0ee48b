// The screens' half of start-up: the UI library and the whole application. Start-up loads this
// beside its first question to the native side, so that the page's first script stays small.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import type { AppInfo } from "../platform";
import { App } from "./App";
import { Recovery } from "./Recovery";

export function renderApp(element: HTMLElement, isDesktop: boolean): void {
  createRoot(element).render(
    <StrictMode>
      <App isDesktop={isDesktop} />
    </StrictMode>,
  );
}

export function renderRecovery(element: HTMLElement, info: AppInfo): void {
  createRoot(element).render(
    <StrictMode>
      <Recovery info={info} />
    </StrictMode>,
  );
}
