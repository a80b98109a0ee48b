// Enter in a single-line field of a dialog's form runs its main action. Handled by hand rather than
// by implicit submission, which the web view skips when the form's submit button is not rendered.
import type { KeyboardEvent } from "react";

export function enterAdds(e: KeyboardEvent, run: (() => void) | null): void {
  if (!run || e.key !== "Enter" || e.nativeEvent.isComposing || e.shiftKey || e.altKey || e.ctrlKey || e.metaKey) return;
  const target = e.target as HTMLElement;
  if (!(target instanceof HTMLInputElement) || target.type === "checkbox") return;
  e.preventDefault();
  run();
}
