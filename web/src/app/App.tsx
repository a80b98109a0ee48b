import { MotionConfig } from "motion/react";
import { useEffect, type ReactNode } from "react";
import type { SupabaseClient } from "@supabase/supabase-js";
import { AppProvider, DesktopCloud, useSettings, type AppProviderProps } from "../context";
import type { Preread } from "../data/useQuery";
import type { AppSettings } from "../settings";
import { dragRegion, setWindowTheme } from "../platform";
import { EmptyStateCompanion } from "../shared/companion/EmptyStateCompanion";
import { FocusProvider } from "../shared/focus";
import { StudyLogProvider } from "../shared/study/StudyLogProvider";
import { ConfirmProvider, KitProvider, ToastProvider, type KitSlots } from "../ui";
import { applyAppearance, reducedMotionFor } from "./appearance";
import { pageReady } from "./pages";
import { Shell } from "./Shell";
import { InstallBanner } from "./web/InstallBanner";
import { WebAccount } from "./webAccount";

/** What the kit draws from the application: window drags from page headers, the companion in empty states. */
const KIT_SLOTS: KitSlots = {
  dragRegion,
  emptyArt: (art) => <EmptyStateCompanion {...art} />,
};

/** The appearance settings on the document, the native window and the animation library. */
function Appearance({ children }: { children?: ReactNode }) {
  const { appearance } = useSettings().settings;
  useEffect(() => {
    const theme = applyAppearance(document.documentElement, appearance);
    void setWindowTheme(theme);
  }, [appearance]);
  return <MotionConfig reducedMotion={reducedMotionFor(appearance.motion)}>{children}</MotionConfig>;
}

/**
 * Every provider the screens need, outermost first (`settings`: as read before the first render;
 * `prepareRoute`: what a move waits for before it shows, by default its page's script).
 */
export function AppProviders({
  isDesktop,
  settings,
  prepareRoute = pageReady,
  children,
}: {
  isDesktop: boolean;
  settings?: Preread<AppSettings>;
  prepareRoute?: AppProviderProps["prepareRoute"];
  children?: ReactNode;
}) {
  return (
    <ToastProvider>
      <ConfirmProvider>
        <AppProvider isDesktop={isDesktop} settings={settings} prepareRoute={prepareRoute}>
          <KitProvider slots={KIT_SLOTS}>
            <FocusProvider>
              <Appearance>
                <StudyLogProvider>{children}</StudyLogProvider>
              </Appearance>
            </FocusProvider>
          </KitProvider>
        </AppProvider>
      </ConfirmProvider>
    </ToastProvider>
  );
}

/**
 * The desktop edition links the optional account around the whole application; the web edition
 * shows the application only behind its sign-in gate, or, in a build without a backend, over the
 * browser's own local data.
 */
export function App({
  isDesktop,
  client = null,
  settings,
}: {
  isDesktop: boolean;
  client?: SupabaseClient | null;
  settings?: Preread<AppSettings>;
}) {
  const app = (
    <AppProviders isDesktop={isDesktop} settings={settings}>
      <Shell />
    </AppProviders>
  );
  if (isDesktop) return <DesktopCloud>{app}</DesktopCloud>;
  if (client) return <WebAccount client={client}>{app}</WebAccount>;
  return (
    <>
      {app}
      <InstallBanner />
    </>
  );
}
