// The screens' half of start-up: the UI library and the whole application. Start-up loads this
// beside its first question to the native side, so that the page's first script stays small.

import type { SupabaseClient } from "@supabase/supabase-js";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { aiGenerate, callServer, type ConnectionsStatus } from "../cloud";
import type { Preread } from "../data/useQuery";
import { accountGoogleSources, configureGoogleSync } from "../google";
import { configureWebEdition, type AppInfo, type GenerateResult } from "../platform";
import type { AppSettings } from "../settings";
import { App } from "./App";
import { Recovery } from "./Recovery";
import { takeOverStartFrame } from "./startFrame";
import { OpenFailure } from "./web/OpenFailure";
import { Onboarding } from "./Onboarding";
import { preloadPagesWhenIdle } from "./pages";

/**
 * The web edition hands in its backend client: its sign-in gate then decides whose data opens.
 * `settings`, read once the data is open (`prereadSettings`, in start-up), lets the first render draw the
 * screens. Answers the way to take the application down again (the page then shows nothing of it).
 */
export function renderApp(
  element: HTMLElement,
  isDesktop: boolean,
  client: SupabaseClient | null = null,
  settings?: Preread<AppSettings>,
): () => void {
  // Both editions reach the backend's status and AI requests through the account.
  configureWebEdition({
    backend: {
      status: () => callServer<ConnectionsStatus & Record<string, unknown>>("status"),
      aiGenerate: async (request, pdf) => (await aiGenerate({ ...request }, pdf)) as GenerateResult,
    },
  });
  // The Google Calendar mirror takes its token from the account in both editions.
  configureGoogleSync(accountGoogleSources());
  // A first start opens on the onboarding: its chunk is fetched while the providers render.
  if (settings && settings.data.onboarding.completedAt === null) void Onboarding.preload();
  takeOverStartFrame(element);
  const root = createRoot(element);
  root.render(
    <StrictMode>
      <App isDesktop={isDesktop} client={client} settings={settings} />
    </StrictMode>,
  );
  // In the desktop window only: the web edition's pages come from its offline cache, and there the
  // work of loading them could hold up the save a page being left still has to hand its worker.
  const stopPreloading = isDesktop ? preloadPagesWhenIdle() : () => {};
  return () => {
    stopPreloading();
    root.unmount();
  };
}

/** The web edition's page when the browser's data could not be opened. */
export function renderOpenFailure(element: HTMLElement, message: string): void {
  takeOverStartFrame(element);
  createRoot(element).render(
    <StrictMode>
      <OpenFailure message={message} />
    </StrictMode>,
  );
}

export function renderRecovery(element: HTMLElement, info: AppInfo): void {
  takeOverStartFrame(element);
  createRoot(element).render(
    <StrictMode>
      <Recovery info={info} />
    </StrictMode>,
  );
}
