// Window drags from the elements the page marks as drag regions: a primary-button press on such an
// element (not on a control inside it) starts moving the window. Installed once at start; the window
// facility itself loads on the first drag.

/** The attribute that marks an element by which the window may be dragged. */
export const DRAG_REGION_ATTRIBUTE = "data-quillbee-drag-region";

/** Presses on these stay with the element (buttons inside a title strip remain clickable). */
const INTERACTIVE =
  'a[href], button, input, select, textarea, label, summary, [role="button"], [role="link"], ' +
  '[role="menuitem"], [role="tab"], [contenteditable=""], [contenteditable="true"]';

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
  startDragging: () => Promise<void>,
  root: Pick<Document, "addEventListener" | "removeEventListener"> = document,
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
