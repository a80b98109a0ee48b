import { useMemo } from "react";
import { useApp } from "../../context/context";
import { activeScale, type GradesSettings, type ScaleRow } from "../../engines/grading/scales";

/** The letter scale in force under the current settings. */
export function useLetterScale(): ScaleRow[] {
  const grades = useApp().settings.grades as Partial<GradesSettings>;
  return useMemo(() => activeScale(grades), [grades]);
}
