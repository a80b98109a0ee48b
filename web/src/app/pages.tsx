// Which page each route shows. Home is part of the main bundle; every other page comes from a chunk
// of its own, loaded on first use or, once the application has started, while the page is idle.

import { lazy, type ComponentType } from "react";
import { Home } from "./Home";
import type { Route } from "../context/routes";

interface PageChunk<P extends object> {
  (props: P): React.JSX.Element;
  /** Loads the chunk now; a failed load is tried again on the next call or on first use. */
  preload(): Promise<void>;
  /** Null once the chunk has loaded; until then, its load (as `preload`). */
  whenReady(): Promise<void> | null;
}

/**
 * A page from its own chunk. Until the chunk has loaded it suspends (the shell shows its loading
 * state); once loaded it renders at once. A page that suspended the first time is held back by
 * React for a moment before it replaces the loading state, so a chunk loaded ahead of use makes the
 * first visit as quick as the next.
 */
export function pageChunk<P extends object>(load: () => Promise<{ default: ComponentType<P> }>): PageChunk<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  // One load for the lazy form and the preload both; a failed one is forgotten, to be tried again.
  const chunk = () =>
    (loading ??= load().then(
      (module) => {
        loaded = module.default;
        return module;
      },
      (e: unknown) => {
        loading = null;
        throw e;
      },
    ));
  const Lazy = lazy(chunk);
  function Page(props: P) {
    // A page mounted in its lazy form keeps its state when it renders as the loaded one: React
    // matches a resolved lazy element with the component it resolved to.
    const Loaded = loaded;
    return Loaded ? <Loaded {...props} /> : <Lazy {...props} />;
  }
  Page.preload = () => chunk().then(
    () => undefined,
    // a failed load is tried again on first use
    () => undefined,
  );
  Page.whenReady = () => (loaded ? null : Page.preload());
  return Page;
}

const Focus = pageChunk(() => import("./pages/Focus"));
const Courses = pageChunk(() => import("./pages/Courses"));
const CoursePage = pageChunk(() => import("./pages/CoursePage"));
const Assignments = pageChunk(() => import("./pages/Assignments"));
const Calendar = pageChunk(() => import("./pages/Calendar"));
const Grades = pageChunk(() => import("./pages/Grades"));
const Planner = pageChunk(() => import("./pages/Planner"));
const Materials = pageChunk(() => import("./pages/Materials"));
const Flashcards = pageChunk(() => import("./pages/Flashcards"));
const Assistant = pageChunk(() => import("./pages/Assistant"));
const Analytics = pageChunk(() => import("./pages/Analytics"));
const Settings = pageChunk(() => import("./pages/Settings"));

/** In the sidebar's order: the pages a student is likeliest to open first load first. */
const IN_ORDER = [Focus, Courses, Assignments, Calendar, Grades, Planner, Materials, Flashcards, Assistant, Analytics, Settings, CoursePage];

/** After the start: the start-up's own reads and its first render go first. */
const PRELOAD_AFTER_MS = 1500;

/**
 * Loads every page's chunk ahead of its first use, one at a time while the page is idle, starting a
 * moment after the application's start. Answers a function that stops what has not started yet.
 */
export function preloadPagesWhenIdle(win: Window = window): () => void {
  const queue = [...IN_ORDER];
  let stopped = false;
  const whenIdle = (run: () => void) => {
    if (typeof win.requestIdleCallback === "function") win.requestIdleCallback(run, { timeout: 2000 });
    else win.setTimeout(run, 50);
  };
  const next = () => {
    const page = queue.shift();
    if (stopped || !page) return;
    void page.preload().then(() => whenIdle(next));
  };
  const timer = win.setTimeout(() => whenIdle(next), PRELOAD_AFTER_MS);
  return () => {
    stopped = true;
    win.clearTimeout(timer);
  };
}

const PAGE_OF: Partial<Record<Route["name"], PageChunk<never>>> = {
  focus: Focus,
  courses: Courses,
  course: CoursePage,
  assignments: Assignments,
  calendar: Calendar,
  grades: Grades,
  planner: Planner,
  materials: Materials,
  flashcards: Flashcards,
  assistant: Assistant,
  analytics: Analytics,
  settings: Settings,
};

/** The load of the route's page chunk while it is still to come; null once it is there (Home always is). */
export function pageReady(route: Route): Promise<void> | null {
  return PAGE_OF[route.name]?.whenReady() ?? null;
}

export function PageFor({ route }: { route: Route }) {
  switch (route.name) {
    case "home":
      return <Home />;
    case "focus":
      return <Focus />;
    case "courses":
      return <Courses />;
    case "course":
      return <CoursePage id={route.id} tab={route.tab} />;
    case "assignments":
      return <Assignments />;
    case "calendar":
      return <Calendar />;
    case "grades":
      return <Grades courseId={route.courseId} />;
    case "planner":
      return <Planner />;
    case "materials":
      return <Materials />;
    case "flashcards":
      return <Flashcards />;
    case "assistant":
      return <Assistant />;
    case "analytics":
      return <Analytics />;
    case "settings":
      return <Settings section={route.section} />;
  }
}
