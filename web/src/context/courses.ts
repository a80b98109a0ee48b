// Every live course (archived ones included), read once for the whole application.
import { createContext, useContext } from "react";
import type { Course } from "../data/entities";
import { required } from "./required";

export interface CoursesValue {
  courses: Course[];
  courseById: Map<number, Course>;
}

export const CoursesContext = createContext<CoursesValue | null>(null);

export function useCourses(): CoursesValue {
  return required(useContext(CoursesContext), "useCourses");
}
