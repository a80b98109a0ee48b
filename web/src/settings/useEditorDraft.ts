// The stored draft of a new-item editor: saved a moment after each change while `enabled`, and
// ended once the item is added or the draft discarded, so that no save still on its way brings it
// back. The editor starts it afresh each time it opens.
import { useMemo, useRef } from "react";
import { DRAFT_AUTOSAVE_DELAY_MS, useAutosave } from "../data/autosave";
import { clearDraft, saveDraft, type DraftName } from "./drafts";

export interface EditorDraft {
  /** A fresh draft for a newly opened editor. */
  start: () => void;
  /** Saves a pending change now, unless the draft has ended. */
  flush: () => void;
  /** Ends the draft: nothing saves it again until `start` or `resume`. */
  end: () => void;
  /** Takes the draft up again after an add that failed. */
  resume: () => void;
  /** Ends the draft and removes the stored one. */
  discard: () => Promise<void>;
}

export function useEditorDraft<T>(name: DraftName, value: T, { enabled, session }: { enabled: boolean; session: number }): EditorDraft {
  const ended = useRef(false);
  const autosave = useAutosave(value, (v: T) => (ended.current ? Promise.resolve() : saveDraft(name, v)), {
    delay: DRAFT_AUTOSAVE_DELAY_MS,
    enabled,
    baselineKey: `draft:${session}`,
  });
  const { flush } = autosave;
  // One object for the editor's lifetime, so that effects may depend on it.
  return useMemo(
    () => ({
      start: () => void (ended.current = false),
      flush: () => {
        if (!ended.current) void flush();
      },
      end: () => void (ended.current = true),
      resume: () => void (ended.current = false),
      discard: async () => {
        ended.current = true;
        await clearDraft(name);
      },
    }),
    [flush, name],
  );
}
