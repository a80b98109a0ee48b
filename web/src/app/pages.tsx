// Which page each route shows. Home is part of the main bundle; every other page comes from a chunk
// of its own, loaded on first use or, once the application has started, while the page is idle (as
// are the dialogs the first screen opens).

import { AssignmentEditorDialog, CourseEditorDialog } from "../shared/editors/lazyEditors";
import { chunkComponent, type ChunkComponent } from "../ui/chunk";
import { Home } from "./Home";
import { readAssignmentsAhead } from "../features/courses/assignmentsReadAhead";
import { readFlashcardsAhead } from "../features/flashcards/readAhead";
import { readHomeAhead } from "../features/home/useHomeData";
import { readInsightsAhead } from "../features/insights/readAhead";
import { readStreakAhead } from "../shared/streak/useStreak";
import { readGradingAhead } from "../shared/grading/gradingReadAhead";
import { todayString } from "../lib/dates";
import type { AppSettings } from "../settings";
import type { Route } from "../context/routes";

/** A page from its own chunk: the shell shows its loading state until the chunk has arrived. */
export const pageChunk = chunkComponent;
type PageChunk<P extends object> = ChunkComponent<P>;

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

/**
 * The editors Home and quick add open come first (a click away from the first screen), then the pages
 * in the sidebar's order: the pages a student is likeliest to open first load first.
 */
const IN_ORDER: { preload(): Promise<void> }[] = [AssignmentEditorDialog, CourseEditorDialog, Focus, Courses, Assignments, Calendar, Grades, Planner, Materials, Flashcards, Assistant, Analytics, Settings, CoursePage];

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

/**
 * The first reads of the pages that start them at the click that opens them, as their mount would.
 * A page whose first screen is the list its read brings answers that read: the move waits for it
 * too (see `pageReady`).
 */
const READS_AHEAD: Partial<Record<Route["name"], (settings: AppSettings) => void | Promise<void>>> = {
  home: (settings) => {
    readHomeAhead(todayString(), settings.flashcards.newPerDay);
    readStreakAhead(todayString(), settings.streak);
  },
  courses: () => {
    readGradingAhead();
  },
  assignments: () => readAssignmentsAhead(),
  analytics: () => {
    readInsightsAhead(todayString());
  },
  flashcards: (settings) => {
    readFlashcardsAhead(settings.flashcards.newPerDay);
    readStreakAhead(todayString(), settings.streak);
  },
};

/** The next task: a browser sends the requests a script made only once the script's task is over. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * What a move to `route` waits for: the load of its page chunk while it is still to come, else
 * nothing (Home's is always there). A page with reads ahead has them started here, at the click, and
 * shows in the next task at the earliest: the reads are then on their way, and answered while the
 * page renders, rather than waiting for its render.
 *
 * A page whose read the move waits for (the Assignments page's list) shows once that read has
 * answered as well (within the route's wait, as for its script): its first render then draws the
 * rows. Shown before, it rendered its loading state and then the whole page again with the rows a
 * few milliseconds later, and the rows came that render's time later than the read.
 */
export function pageReady(route: Route, settings: AppSettings): Promise<void> | null {
  const readAhead = READS_AHEAD[route.name];
  const read = readAhead?.(settings) ?? null;
  const chunk = PAGE_OF[route.name]?.whenReady() ?? null;
  if (read) return chunk ? Promise.all([chunk, read]).then(() => undefined) : read;
  return chunk ?? (readAhead ? nextTask() : null);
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
