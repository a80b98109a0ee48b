// Closing an editor that saves by itself: what is pending is saved first, and an edit the database
// refused (a full disk) is never closed over without asking. Closing anyway leaves the edit with the
// kept edits, which go on trying to save it.
import { useConfirm } from "../../ui";

export const UNSAVED_CLOSE = {
  title: "Close with unsaved changes?",
  message: "They couldn’t be saved just now. Quillbee keeps them and goes on trying to save them while it is open.",
  confirmLabel: "Close",
} as const;

/** Returns a close that flushes `flush` and calls `onClose` once the edit is saved, or when the student chooses to. */
export function useCloseSaved(flush: () => Promise<boolean>, onClose: () => void): () => Promise<void> {
  const confirm = useConfirm();
  return async () => {
    if (!(await flush()) && !(await confirm(UNSAVED_CLOSE))) return;
    onClose();
  };
}
