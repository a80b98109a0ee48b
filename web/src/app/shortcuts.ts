import { NAV_ITEMS } from "./nav";
import type { Route } from "../context/routes";

export type ShortcutAction = { type: "quick-add" } | { type: "back" } | { type: "navigate"; route: Route };

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey?: boolean;
  shiftKey: boolean;
  altKey?: boolean;
}

/** Whether the focus sits in a place where typing goes: a field, a text area, a list or an editor. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).closest !== "function") return false;
  const el = target as HTMLElement;
  if (el.isContentEditable) return true;
  return el.closest("input, textarea, select, [contenteditable]:not([contenteditable='false'])") !== null;
}

/** What a key press with Ctrl does, or null when it is not one of the application's shortcuts. */
export function shortcutFor(event: ShortcutKey, inEditable: boolean): ShortcutAction | null {
  if (!event.ctrlKey || event.metaKey || event.altKey) return null;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if (key === "n") return event.shiftKey ? null : { type: "quick-add" };
  if (key === ",") return { type: "navigate", route: { name: "settings" } };
  if (key === "[") return inEditable ? null : { type: "back" };
  if (/^[0-9]$/.test(key) && !event.shiftKey) {
    const item = NAV_ITEMS.find((i) => i.key === key);
    return item ? { type: "navigate", route: { name: item.route } as Route } : null;
  }
  return null;
}
