// The footer line of an editor that saves by itself.
import { Check } from "lucide-react";
import { autosaveLabel, type AutosaveState } from "../../data";
import { cls } from "../../ui";

export const FIX_TO_SAVE = "Fix the highlighted field to keep saving";

export function SaveStatus({ state, error, invalid }: { state: AutosaveState; error: string | null; invalid: boolean }) {
  const bad = invalid || state === "error";
  return (
    <span className={cls("save-status", bad && "bad", !bad && state === "saved" && "ok")} aria-live="polite">
      {!bad && state === "saved" && <Check size={14} aria-hidden />}
      {invalid ? FIX_TO_SAVE : autosaveLabel(state, error)}
    </span>
  );
}
