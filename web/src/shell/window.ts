// The current window: its theme, and window drags from the elements the page marks as drag regions.
// In the headless shell the page runs in an ordinary browser tab, whose window is not the page's to
// change: both do nothing there.

import { shellTransport, type ShellTransport } from "./commands";
import { postShellMessage, type PostShellMessage } from "./messages";

export type WindowTheme = "light" | "dark" | null;

/** The attribute that marks an element by which the window may be dragged. */
export const DRAG_REGION_ATTRIBUTE = "data-drag-region";

/** Presses on these stay with the element (buttons inside a title strip remain clickable). */
const INTERACTIVE =
  'a[href], button, input, select, textarea, label, summary, [role="button"], [role="link"], ' +
  '[role="menuitem"], [role="tab"], [contenteditable=""], [contenteditable="true"]';

export interface CurrentWindow {
  /** The window's appearance: light, dark, or back to the system's with null. */
  setTheme(theme: WindowTheme): Promise<void>;
  /** Starts moving the window with the pointer that is pressed right now. */
  startDragging(): Promise<void>;
}

export function createCurrentWindow(transport: ShellTransport, post: PostShellMessage): CurrentWindow {
  if (transport !== "window") {
    return { setTheme: async () => {}, startDragging: async () => {} };
  }
  return {
    setTheme: async (theme) => {
      await post({ op: "theme", theme });
    },
    startDragging: async () => {
      await post({ op: "drag" });
    },
  };
}

/** Whether a press on this element starts a window drag. */
export function startsDrag(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const region = target.closest(`[${DRAG_REGION_ATTRIBUTE}]`);
  if (!region || region.getAttribute(DRAG_REGION_ATTRIBUTE) === "false") return false;
  const interactive = target.closest(INTERACTIVE);
  return !interactive || !region.contains(interactive) || interactive === region;
}

/**
 * Starts a window drag on every primary-button press inside a drag region of the document; answers
 * the function that stops doing so.
 */
export function installDragRegions(
  root: Pick<Document, "addEventListener" | "removeEventListener"> = document,
  startDragging: () => Promise<void> = () => currentWindow().startDragging(),
): () => void {
  const onPress = (event: Event) => {
    const press = event as MouseEvent;
    if (press.button !== 0 || press.detail > 1 || !startsDrag(press.target)) return;
    // No text selection starts under the moving window.
    press.preventDefault();
    startDragging().catch(() => {});
  };
  root.addEventListener("mousedown", onPress);
  return () => root.removeEventListener("mousedown", onPress);
}

let current: CurrentWindow | null = null;

/** The window this page runs in. */
export function currentWindow(): CurrentWindow {
  current ??= createCurrentWindow(shellTransport(location.protocol), postShellMessage);
  return current;
}
