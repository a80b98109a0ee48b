// Keyboard focus inside dialogs and menus.

import { useEffect, useRef, useState, type RefObject } from "react";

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

// Layers that own the keyboard while open: dialogs and menus. Only the newest one hears keys, so a
// menu over a dialog, or a confirmation over an editor, is not fought over by the one beneath.

export interface FocusLayerOptions {
  /** While false (not yet open, or already leaving) the layer neither hears keys nor holds the focus. */
  active?: boolean;
  /** Keys pressed while this layer is the top one, before anything else of the page sees them. */
  onKey?: (event: KeyboardEvent, root: HTMLElement) => void;
  /**
   * A dialog: while it is the top layer the focus stays inside it, whatever else on the page asks
   * for it (a page that mounts behind it and focuses its own field), and the page's shortcuts wait.
   */
  modal?: boolean;
}

interface Layer {
  onKey: (event: KeyboardEvent) => void;
  modal: boolean;
  root: HTMLElement | null;
  /** The last element inside the layer that had the focus, where a stolen focus goes back to. */
  lastInside: HTMLElement | null;
}

const layers: Layer[] = [];

function onWindowKey(event: KeyboardEvent): void {
  layers[layers.length - 1]?.onKey(event);
}

/** Toasts float over dialogs and their action stays reachable. */
const OUTSIDE_ANY_LAYER = ".toasts";

function onFocusIn(event: FocusEvent): void {
  const top = layers[layers.length - 1];
  const root = top?.root;
  if (!top || !root || !(event.target instanceof HTMLElement)) return;
  const target = event.target;
  if (root.contains(target)) {
    top.lastInside = target;
    return;
  }
  if (!top.modal || target.closest(OUTSIDE_ANY_LAYER)) return;
  const back = top.lastInside?.isConnected && root.contains(top.lastInside) ? top.lastInside : (initialFocusTarget(root) ?? root);
  if (back === root && !root.hasAttribute("tabindex")) root.tabIndex = -1;
  back.focus();
}

function pushLayer(layer: Layer): void {
  if (layers.length === 0) {
    window.addEventListener("keydown", onWindowKey, true);
    document.addEventListener("focusin", onFocusIn, true);
  }
  layers.push(layer);
}

function removeLayer(layer: Layer): void {
  const at = layers.indexOf(layer);
  if (at >= 0) layers.splice(at, 1);
  if (layers.length === 0) {
    window.removeEventListener("keydown", onWindowKey, true);
    document.removeEventListener("focusin", onFocusIn, true);
  }
}

/** Whether a dialog is open: the page's own shortcuts wait until it closes. */
export function dialogIsOpen(): boolean {
  return layers.some((layer) => layer.modal);
}

/** Whether closing the layer should hand the focus back: nothing else has taken it meanwhile. */
function focusIsLost(root: HTMLElement | null): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || !active.isConnected || (root !== null && root.contains(active));
}

/** How long (ms) a lost focus is looked after once its element went: a list re-reads within this. */
const FOCUS_WATCH_MS = 3000;

/**
 * When the element that had the focus is gone (its row moved or the page changed) the browser
 * drops the focus to the whole page, and the next Tab starts from the top. This finds the page's
 * heading instead, waiting a moment for a page that is still loading.
 */
export function focusPageHeading(): void {
  focusHeadingIn("main h1");
}

/** `focusPageHeading` for a screen outside the shell (the first start): its heading at `selector`. */
export function focusHeadingIn(selector: string): void {
  const end = Date.now() + FOCUS_WATCH_MS;
  const attempt = () => {
    if (!focusIsLost(null)) return;
    const heading = document.querySelector<HTMLElement>(selector);
    if (heading) {
      if (!heading.hasAttribute("tabindex")) heading.tabIndex = -1;
      heading.focus();
    } else if (Date.now() < end) setTimeout(attempt, 50);
  };
  attempt();
}

/**
 * Keeps the student's place in a list while an action moves or removes the focused row (ticking an
 * assignment done takes it out of "Coming up"): once the focused element is gone and nothing else
 * has the focus, the row now at the same place (or the last one) gets it, at `focusSelector` within
 * it. Call it before the action.
 */
export function keepFocusInList(focused: HTMLElement, itemSelector: string, focusSelector: string): void {
  const row = focused.closest(itemSelector);
  const scope = row?.parentElement?.closest("section, [role='region'], main") ?? row?.parentElement;
  if (!row || !scope) return;
  const index = [...scope.querySelectorAll(itemSelector)].indexOf(row);
  // A list split into groups drops a group with its last row: then the page's rows that followed
  // it (or, failing those, the ones before it) take the focus.
  const page = scope.parentElement?.closest("main") ?? scope;
  const pageRows = [...page.querySelectorAll(itemSelector)];
  const at = pageRows.indexOf(row);
  const neighbours = [...pageRows.slice(at + 1), ...pageRows.slice(0, at).reverse()];
  const restore = () => {
    if (focused.isConnected || !focusIsLost(null) || !page.isConnected) return false;
    let target: HTMLElement | null | undefined;
    if (scope.isConnected) {
      const rows = [...scope.querySelectorAll(itemSelector)];
      target = rows[Math.min(index, rows.length - 1)]?.querySelector<HTMLElement>(focusSelector) ?? focusableIn(scope as HTMLElement)[0];
    } else {
      target = neighbours.find((r) => r.isConnected)?.querySelector<HTMLElement>(focusSelector) ?? focusableIn(page as HTMLElement)[0];
    }
    target?.focus();
    return true;
  };
  const observer = new MutationObserver(() => {
    if (restore() || !page.isConnected) stop();
  });
  const timer = setTimeout(() => stop(), FOCUS_WATCH_MS);
  function stop() {
    observer.disconnect();
    clearTimeout(timer);
  }
  observer.observe(page, { childList: true, subtree: true });
}

/** Only for tests: how many layers are open. */
export function openFocusLayers(): number {
  return layers.length;
}

/**
 * Makes the element a focus layer while `active`: it remembers the element that had the focus, hears
 * the keys first while it is the newest layer, and on closing gives the focus back to the element
 * it remembered (unless the user has since put the focus somewhere else on purpose).
 */
export function useFocusLayer(ref: RefObject<HTMLElement | null>, { active = true, onKey, modal = false }: FocusLayerOptions = {}): void {
  const latest = useRef(onKey);
  latest.current = onKey;
  // The opener is read while the layer renders open, before any of its fields takes the focus on
  // mounting (React's autoFocus does that before any effect runs, so an effect would remember the
  // dialog's own field and hand the focus to nothing when it closes).
  const [opened, setOpened] = useState(() => ({ active, opener: active ? focusedElement() : null }));
  if (opened.active !== active) setOpened({ active, opener: active ? focusedElement() : null });
  const openerAtRender = opened.opener;
  useEffect(() => {
    if (!active) return;
    // The layer's own element, as it was when the layer opened (the ref is let go on unmount).
    const root = ref.current;
    const now = focusedElement();
    const opener = openerAtRender && !root?.contains(openerAtRender) ? openerAtRender : now && !root?.contains(now) ? now : null;
    const layer: Layer = {
      onKey: (event) => {
        if (ref.current) latest.current?.(event, ref.current);
      },
      modal,
      root,
      lastInside: null,
    };
    pushLayer(layer);
    return () => {
      removeLayer(layer);
      if (!focusIsLost(root)) return;
      if (opener && opener.isConnected) opener.focus();
      // The opener went with its page (creating a course opens the new course), or can no longer
      // take the focus (it was disabled while the dialog worked, and so lost the focus before the
      // layer opened): the page's heading takes the focus rather than the whole document.
      if (!opener || document.activeElement !== opener) {
        // The focus is still on the leaving layer's own element: let go of it, so the heading is
        // looked for until the next page has drawn.
        if (root?.contains(document.activeElement) && document.activeElement instanceof HTMLElement) document.activeElement.blur();
        focusPageHeading();
      }
    };
  }, [active, ref, modal, openerAtRender]);
}

/** The focused element, unless the focus is nowhere (on the page itself). */
function focusedElement(): HTMLElement | null {
  const active = typeof document === "undefined" ? null : document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

/** The key handling of a modal dialog: Escape closes when it may, Tab stays inside. */
export function dialogKeys(onEscape: (() => void) | null): (event: KeyboardEvent, root: HTMLElement) => void {
  return (event, root) => {
    if (event.key === "Escape") {
      if (!onEscape) return;
      event.stopPropagation();
      event.preventDefault();
      onEscape();
      return;
    }
    trapTab(event, root);
  };
}
