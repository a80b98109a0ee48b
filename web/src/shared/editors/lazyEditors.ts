// The item editors as dialogs that load their code when first opened: a screen that only offers to
// open one (Home, quick add) draws its first frame without rendering them, and without their
// scripts. (Onboarding and the course pages use the course editor directly; they are chunks of their
// own, which share its script.)
import { lazyDialog } from "../../ui/chunk";
import type { AssignmentEditorProps } from "./AssignmentEditor";
import type { CourseEditorProps } from "./CourseEditor";

export const AssignmentEditorDialog = lazyDialog<AssignmentEditorProps>(() =>
  import("./AssignmentEditor").then((m) => ({ default: m.AssignmentEditor })),
);
export const CourseEditorDialog = lazyDialog<CourseEditorProps>(() => import("./CourseEditor").then((m) => ({ default: m.CourseEditor })));
