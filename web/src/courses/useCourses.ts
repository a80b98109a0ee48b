import { useApp } from "../app/context";
import type { Course } from "./types";

/** The app context's live courses (archived ones included) as full course rows. */
export function useCourses(): Course[] {
  return useApp().courses as unknown as Course[];
}
