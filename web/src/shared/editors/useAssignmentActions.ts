// The done toggle and delete of one assignment, each with an Undo in its toast.
import { useCallback } from "react";
import { errorMessage, restoreDeleted } from "../../data";
import { useToast } from "../../ui";
import { deleteAssignment, setAssignmentStatus } from "../../data/entities";
import type { Assignment } from "../../data/entities";

type Acted = Pick<Assignment, "id" | "title" | "courseId" | "status">;

export function useAssignmentActions() {
  const toast = useToast();

  const fail = useCallback((e: unknown) => toast.show(errorMessage(e), { tone: "error" }), [toast]);

  const toggleDone = useCallback(
    async (assignment: Acted) => {
      try {
        if (assignment.status === "done") {
          await setAssignmentStatus(assignment, "todo");
          return;
        }
        const before = assignment.status;
        await setAssignmentStatus(assignment, "done");
        toast.show(`Finished “${assignment.title}”`, {
          action: {
            label: "Undo",
            run: () => void setAssignmentStatus(assignment, before).catch(fail),
          },
        });
      } catch (e) {
        fail(e);
      }
    },
    [toast, fail],
  );

  const remove = useCallback(
    async (assignment: Pick<Assignment, "id" | "title">) => {
      try {
        await deleteAssignment(assignment);
        toast.show(`Moved “${assignment.title}” to Recently deleted`, {
          action: {
            label: "Undo",
            run: () => void restoreDeleted("assignments", assignment.id, `Restored “${assignment.title}”`).catch(fail),
          },
        });
      } catch (e) {
        fail(e);
      }
    },
    [toast, fail],
  );

  return { toggleDone, remove };
}
