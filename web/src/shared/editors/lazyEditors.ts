// The item editors as dialogs that load their code when first opened: a screen that only offers to
// open one (Home, quick add) draws its first frame without the editors' script or render.
import { lazyDialog } from "../../ui/chunk";
import type { AssignmentEditorProps } from "./AssignmentEditor";
import type { CourseEditorProps } from "./CourseEditor";

export const AssignmentEditorDialog = lazyDialog<AssignmentEditorProps>(() =>
  import("./AssignmentEditor").then((m) => ({ default: m.AssignmentEditor })),
);
export const CourseEditorDialog = lazyDialog<CourseEditorProps>(() => import("./CourseEditor").then((m) => ({ default: m.CourseEditor })));
