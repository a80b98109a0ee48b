import { motion } from "motion/react";
import { Suspense, useEffect, useState } from "react";
import { dragRegion } from "../platform";
import { QuickAddDialog } from "../features/courses/QuickAddDialog";
import { FocusPill } from "../shared/focus";
import { useDeadlineReminders } from "../shared/reminders/useDeadlineReminders";
import { useConflictNotice } from "../shared/sync/useConflictNotice";
import { useSessionKeptNotice } from "../shared/sync/useSessionKeptNotice";
import { useSignedOutNotice } from "../shared/sync/useSignedOutNotice";
import { dialogIsOpen } from "../ui/focus";
import { Skeleton } from "../ui/layout";
import { ConnectHandler } from "../features/account";
import { useGoogleSyncSchedule } from "../google";
import { useCloud, useEdition, useMotionReduced, useNavigation, useQuickAdd, useSettings } from "../context";
import { Onboarding } from "./Onboarding";
import { PageFor } from "./pages";
import { routeKey } from "../context/routes";
import { isEditableTarget, shortcutFor } from "./shortcuts";
import { Sidebar } from "./Sidebar";
import { appearanceMarks } from "./appearance";
import { rememberStartFrame, startFrameShown } from "./startFrame";
import { holdBannerRoom } from "./web/bannerRoom";
import { TabBar } from "./TabBar";

/** The app's keyboard shortcuts; off while `enabled` is false (first start), so keys pressed there
 * neither move the hidden route nor leave quick add waiting to open. */
function useShortcuts(enabled: boolean) {
  const { navigate, goBack } = useNavigation();
  const { setQuickAddOpen } = useQuickAdd();
  useEffect(() => {
    if (!enabled) return;
    const onKey = (event: KeyboardEvent) => {
      const action = shortcutFor(event, isEditableTarget(event.target));
      if (!action) return;
      event.preventDefault();
      // An open dialog owns the keyboard: leaving the page under it would drop what was typed there.
      if (dialogIsOpen()) return;
      if (action.type === "quick-add") setQuickAddOpen(true);
      else if (action.type === "back") goBack();
      else navigate(action.route);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [enabled, navigate, goBack, setQuickAddOpen]);
}

/** Shown while a page's chunk loads. */
export function PageLoading() {
  return (
    <div className="page-body page-loading">
      <div style={{ height: 40 }} />
      <Skeleton count={4} height={52} />
    </div>
  );
}

const MAIN_ID = "main-content";

/**
 * The first stop of the keyboard: past the sidebar's two dozen items straight to the page. The
 * page area takes the focus itself (not only the scroll), so the next Tab goes on inside the page.
 */
function SkipToContent() {
  return (
    <a
      className="skip-link"
      href={`#${MAIN_ID}`}
      onClick={(e) => {
        e.preventDefault();
        document.getElementById(MAIN_ID)?.focus();
      }}
    >
      Skip to content
    </a>
  );
}

export function Shell() {
  const { route } = useNavigation();
  const { settings } = useSettings();
  const reduce = useMotionReduced();
  const onboarded = settings.onboarding.completedAt !== null;
  const { isDesktop } = useEdition();
  const cloud = useCloud();
  useShortcuts(onboarded);
  // Onboarding's one way on sits where the install banner floats: the banner waits until it is done.
  useEffect(() => (onboarded ? undefined : holdBannerRoom()), [onboarded]);
  // The mirror runs only for a signed-in student who switched it on.
  useGoogleSyncSchedule(cloud !== null && settings.google.connected);
  // The provider's return must be read whatever the page shows first.
  const connectHandler = !isDesktop && cloud ? <ConnectHandler /> : null;
  useDeadlineReminders();
  // The web edition's own Settings list follows the same event; the desktop says it in a toast.
  useConflictNotice(isDesktop);
  useSessionKeptNotice(isDesktop);
  // The web edition leaves for its sign-in page, which says it there.
  useSignedOutNotice(isDesktop);
  const key = routeKey(route);
  // The page the application opens on replaces the frame the page painted before the script ran:
  // it enters without the usual rise and fade, which would read as the frame flashing. Pages opened
  // after it enter as usual.
  const [takenOver, setTakenOver] = useState<string | null>(() => (startFrameShown() ? key : null));
  useEffect(() => {
    if (takenOver !== null && key !== takenOver) setTakenOver(null);
  }, [key, takenOver]);
  useEffect(() => {
    const classes = [...document.documentElement.classList];
    rememberStartFrame({ ...appearanceMarks(settings.appearance), classes, shell: onboarded });
  }, [settings.appearance, onboarded]);

  if (!onboarded) {
    return (
      <>
        <Suspense fallback={null}>
          <Onboarding />
        </Suspense>
        {connectHandler}
      </>
    );
  }

  const page = (
    <Suspense fallback={<PageLoading />}>
      <PageFor route={route} />
    </Suspense>
  );
  return (
    <div className="shell">
      <SkipToContent />
      <div className="titlebar-drag" {...dragRegion()} />
      <Sidebar />
      <TabBar />
      <main className="main" id={MAIN_ID} tabIndex={-1}>
        {key === takenOver ? (
          // The page that replaces the painted frame does not rise in: a plain element, which
          // spares the first render setting up the animation library's element.
          <div key={key} className="page-scroll">
            {page}
          </div>
        ) : (
          <motion.div
            key={key}
            className="page-scroll"
            initial={reduce ? false : { opacity: 0.6, y: 5 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ duration: 0.2, ease: [0.22, 1, 0.36, 1] }}
          >
            {page}
          </motion.div>
        )}
      </main>
      <QuickAddDialog />
      <FocusPill />
      {connectHandler}
    </div>
  );
}
