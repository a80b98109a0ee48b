// The Assignments page's read (every assignment matching the search), which a move to the page
// starts at the click for no search, ahead of the page's render (app/pages).
import { aheadRead } from "../../data";
import { listAssignments } from "../../data/entities";

export const assignmentsRead = aheadRead("assignments", ["assignments", "courses"], (search: string) => () => listAssignments({ search }));

export const readAssignmentsAhead = () => assignmentsRead.start("");
