// The Assignments page's first read (every assignment, before any search), which a move to the page
// starts at the click, ahead of the page's render (app/pages).
import { startReadAhead, useReadAhead } from "../../data";
import { listAssignments, type Assignment } from "../../data/entities";

export const ASSIGNMENTS_KEYS = ["assignments", "courses"] as const;

export const readAssignments = (search: string) => () => listAssignments({ search });

export function readAssignmentsAhead(): void {
  startReadAhead("assignments", "", ASSIGNMENTS_KEYS, readAssignments(""));
}

export const useAssignmentsAhead = (search: string) => useReadAhead<Assignment[]>("assignments", search);
