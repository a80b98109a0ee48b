// Routes and the in-memory route stack. There are no addresses per page: every start begins on Home.

export type Route =
  | { name: "home" }
  | { name: "focus" }
  | { name: "courses" }
  | { name: "assignments" }
  | { name: "calendar" }
  | { name: "planner" }
  | { name: "materials" }
  | { name: "flashcards" }
  | { name: "assistant" }
  | { name: "analytics" }
  | { name: "course"; id: number; tab?: string }
  | { name: "grades"; courseId?: number }
  | { name: "settings"; section?: string };

export type RouteName = Route["name"];

export const HOME: Route = { name: "home" };
export const MAX_STACK = 31;

/** The page area is re-created when this changes: per course, else per page. */
export function routeKey(route: Route): string {
  return route.name === "course" ? `course-${route.id}` : route.name;
}

export type NavAction = { type: "navigate"; route: Route } | { type: "back" };

export function navReducer(stack: Route[], action: NavAction): Route[] {
  if (action.type === "back") return stack.length > 1 ? stack.slice(0, -1) : stack;
  const current = stack[stack.length - 1];
  if (current && JSON.stringify(current) === JSON.stringify(action.route)) return stack;
  return [...stack.slice(-(MAX_STACK - 1)), action.route];
}
