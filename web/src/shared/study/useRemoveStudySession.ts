// Taking a study block off the plan (Home's "Remove from plan", a planner card's "Remove"): a soft
// delete like every other, so its toast offers Undo and the block is also in Recently deleted.
import { useCallback } from "react";
import { errorMessage, restoreDeleted } from "../../data";
import { removeStudySession, type StudySession } from "../../data/entities";
import { useToast } from "../../ui";

export function useRemoveStudySession(): (session: Pick<StudySession, "id" | "title">) => Promise<void> {
  const toast = useToast();
  return useCallback(
    async (session) => {
      const fail = (e: unknown) => toast.show(errorMessage(e), { tone: "error" });
      try {
        await removeStudySession(session);
        toast.show(`Moved “${session.title}” to Recently deleted`, {
          action: {
            label: "Undo",
            run: () => void restoreDeleted("study_sessions", session.id, `Restored “${session.title}”`).catch(fail),
          },
        });
      } catch (e) {
        fail(e);
      }
    },
    [toast],
  );
}
