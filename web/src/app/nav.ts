import {
  BookOpen,
  Calendar,
  ChartColumn,
  FolderOpen,
  GraduationCap,
  House,
  Layers,
  ListChecks,
  Route as RouteIcon,
  Settings,
  Sparkles,
  Timer,
  type LucideIcon,
} from "lucide-react";
import type { RouteName } from "../context/routes";

export type NavRoute = Exclude<RouteName, "course" | "settings">;

export interface NavItem {
  route: NavRoute;
  label: string;
  /** The digit that opens it with Ctrl, if any. */
  key: string | null;
  icon: LucideIcon;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { route: "home", label: "Home", key: "1", icon: House },
  { route: "focus", label: "Focus", key: "0", icon: Timer },
  { route: "courses", label: "Courses", key: "2", icon: BookOpen },
  { route: "assignments", label: "Assignments", key: "3", icon: ListChecks },
  { route: "calendar", label: "Calendar", key: "4", icon: Calendar },
  { route: "grades", label: "Grades", key: "5", icon: GraduationCap },
  { route: "planner", label: "Study planner", key: "6", icon: RouteIcon },
  { route: "flashcards", label: "Flashcards", key: null, icon: Layers },
  { route: "materials", label: "Materials", key: "7", icon: FolderOpen },
  { route: "assistant", label: "Study assistant", key: "8", icon: Sparkles },
  { route: "analytics", label: "Insights", key: "9", icon: ChartColumn },
];

export const SETTINGS_ITEM = { label: "Settings", key: ",", icon: Settings } as const;

export const TAB_ROUTES: readonly NavRoute[] = ["home", "focus", "assignments", "flashcards"];

/** The label of a shortcut: Ctrl and its key. */
export function shortcutLabel(key: string): string {
  return `Ctrl+${key}`;
}
