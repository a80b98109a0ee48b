// The toast queue: the newest three are kept, each for a time that depends on what it offers.

export type ToastTone = "default" | "error";

export interface ToastOptions {
  tone?: ToastTone;
  action?: { label: string; run: () => void };
  duration?: number;
}

export interface Toast extends ToastOptions {
  id: number;
  message: string;
}

export const MAX_TOASTS = 3;

export function toastDuration({ tone, action, duration }: ToastOptions): number {
  if (duration !== undefined) return duration;
  if (action) return 6000;
  if (tone === "error") return 7000;
  return 3200;
}

export function pushToast(list: readonly Toast[], toast: Toast): Toast[] {
  return [...list, toast].slice(-MAX_TOASTS);
}

export function removeToast(list: readonly Toast[], id: number): Toast[] {
  return list.filter((t) => t.id !== id);
}

/** The longest message a toast shows, in characters; a longer one is cut (lists cut long titles too). */
export const TOAST_TEXT_MAX = 160;

/**
 * The message as the toast shows and announces it. Most messages quote a title the user typed
 * ("Moved “…” to Recently deleted"): when the whole is too long, the quoted title is cut so the words
 * around it stay; otherwise the end is cut. Counted in code points, so no character is split.
 */
export function toastText(message: string, max = TOAST_TEXT_MAX): string {
  const chars = Array.from(message);
  if (chars.length <= max) return message;
  const open = chars.indexOf("“");
  const close = open < 0 ? -1 : chars.indexOf("”", open + 1);
  if (close > open) {
    const outside = chars.length - (close - open - 1);
    const room = max - outside - 1;
    if (room >= 8) return [...chars.slice(0, open + 1 + room), "…", ...chars.slice(close)].join("");
  }
  return [...chars.slice(0, max - 1), "…"].join("");
}

/** The toast whose Undo the keyboard shortcut runs: the newest one that offers Undo. */
export function undoTarget(list: readonly Toast[]): Toast | null {
  for (let i = list.length - 1; i >= 0; i--) if (list[i]!.action?.label === "Undo") return list[i]!;
  return null;
}

/** Ctrl+Z (Cmd+Z on a Mac keyboard), without Shift or Alt: the toast's Undo while one shows. */
export function isUndoKey(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">): boolean {
  return (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "z";
}
