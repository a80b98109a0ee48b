// The item editors as dialogs that load their code when first opened: a screen that only offers to
// open one (Home, quick add) draws its first frame without rendering them, and without the assignment
// editor's script. The course editor's script stays in the screens' bundle all the same: onboarding,
// which is part of it, uses the editor directly.
import { lazyDialog } from "../../ui/chunk";
import type { AssignmentEditorProps } from "./AssignmentEditor";
import type { CourseEditorProps } from "./CourseEditor";

export const AssignmentEditorDialog = lazyDialog<AssignmentEditorProps>(() =>
  import("./AssignmentEditor").then((m) => ({ default: m.AssignmentEditor })),
);
export const CourseEditorDialog = lazyDialog<CourseEditorProps>(() => import("./CourseEditor").then((m) => ({ default: m.CourseEditor })));
