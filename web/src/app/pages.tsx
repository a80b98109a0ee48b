// Which page each route shows. Home is part of the main bundle; every other page loads on first use
// from a chunk of its own.

import { lazy } from "react";
import { Home } from "./Home";
import type { Route } from "../context/routes";

const Focus = lazy(() => import("./pages/Focus"));
const Courses = lazy(() => import("./pages/Courses"));
const CoursePage = lazy(() => import("./pages/CoursePage"));
const Assignments = lazy(() => import("./pages/Assignments"));
const Calendar = lazy(() => import("./pages/Calendar"));
const Grades = lazy(() => import("./pages/Grades"));
const Planner = lazy(() => import("./pages/Planner"));
const Materials = lazy(() => import("./pages/Materials"));
const Flashcards = lazy(() => import("./pages/Flashcards"));
const Assistant = lazy(() => import("./pages/Assistant"));
const Analytics = lazy(() => import("./pages/Analytics"));
const Settings = lazy(() => import("./pages/Settings"));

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
