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
