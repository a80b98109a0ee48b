import { useMemo } from "react";
import { useSettings } from "../../context";
import { activeScale, type GradesSettings, type ScaleRow } from "../../engines/grading/scales";

/** The letter scale in force under the current settings. */
export function useLetterScale(): ScaleRow[] {
  const grades = useSettings().settings.grades as Partial<GradesSettings>;
  return useMemo(() => activeScale(grades), [grades]);
}
