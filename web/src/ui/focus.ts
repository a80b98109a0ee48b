// Keyboard focus inside dialogs.

const FOCUSABLE =
  'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getAttribute("tabindex") !== "-1");
}

/** The first element with autofocus, or the first field or button other than an icon button. */
export function initialFocusTarget(root: HTMLElement): HTMLElement | null {
  for (const el of root.querySelectorAll<HTMLElement>("[autofocus], input, select, textarea, button")) {
    if (el.hasAttribute("autofocus")) return el;
    if (el.tagName === "BUTTON" && el.classList.contains("icon-btn")) continue;
    return el;
  }
  return null;
}

/** Keeps Tab and Shift+Tab inside the root; true when it moved the focus itself. */
export function trapTab(event: KeyboardEvent, root: HTMLElement): boolean {
  if (event.key !== "Tab") return false;
  const items = focusableIn(root);
  if (items.length === 0) return false;
  const first = items[0]!;
  const last = items[items.length - 1]!;
  const active = document.activeElement;
  if (event.shiftKey && (active === first || !root.contains(active))) {
    event.preventDefault();
    last.focus();
    return true;
  }
  if (!event.shiftKey && (active === last || !root.contains(active))) {
    event.preventDefault();
    first.focus();
    return true;
  }
  return false;
}
