import { motion } from "motion/react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";
import { createPortal, flushSync } from "react-dom";
import { cls } from "./cls";
import { useFocusLayer } from "./focus";

export interface MenuItem {
  label: ReactNode;
  icon?: ReactNode;
  onSelect: () => void;
  danger?: boolean;
  disabled?: boolean;
  separatorBefore?: boolean;
}

export interface Point {
  x: number;
  y: number;
}

export const MENU_MARGIN = 8;

/** Where a measured menu goes so that it stays inside the window. */
export function placeMenu(anchor: Point, menu: { width: number; height: number }, viewport: { width: number; height: number }): Point {
  const left = Math.min(anchor.x, viewport.width - menu.width - MENU_MARGIN);
  const top = anchor.y + menu.height > viewport.height - MENU_MARGIN ? anchor.y - menu.height : anchor.y;
  return { x: left, y: top };
}

/** The anchor of a menu opened from an event: the pointer for a context menu, else under the trigger. */
export function anchorFor(event: { type: string; clientX?: number; clientY?: number; currentTarget: EventTarget | null }): Point {
  if (event.type === "contextmenu") return { x: event.clientX ?? 0, y: event.clientY ?? 0 };
  const rect = (event.currentTarget as Element | null)?.getBoundingClientRect?.();
  if (!rect) return { x: 0, y: 0 };
  return { x: rect.right - 190, y: rect.bottom + 4 };
}

export function useMenu() {
  const [anchor, setAnchor] = useState<Point | null>(null);
  const close = useCallback(() => setAnchor(null), []);
  const openAt = useCallback((event: ReactMouseEvent | MouseEvent) => {
    event.stopPropagation();
    if (event.type === "contextmenu") event.preventDefault();
    setAnchor(anchorFor(event));
  }, []);
  return { anchor, close, openAt };
}

export function Menu({ anchor, items, onClose }: { anchor: Point | null | undefined; items: MenuItem[]; onClose: () => void }) {
  if (!anchor) return null;
  return createPortal(<MenuPopup anchor={anchor} items={items} onClose={onClose} />, document.body);
}

function MenuPopup({ anchor, items, onClose }: { anchor: Point; items: MenuItem[]; onClose: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<Point | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const rect = el.getBoundingClientRect();
    setPlace(placeMenu(anchor, { width: rect.width, height: rect.height }, { width: window.innerWidth, height: window.innerHeight }));
  }, [anchor]);

  useEffect(() => {
    if (place) ref.current?.querySelector<HTMLButtonElement>(".menu-item:not(:disabled)")?.focus();
  }, [place]);

  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      if (ref.current && !ref.current.contains(event.target as Node)) closeRef.current();
    };
    const onBlur = () => closeRef.current();
    window.addEventListener("mousedown", onDown, true);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("mousedown", onDown, true);
      window.removeEventListener("blur", onBlur);
    };
  }, []);

  // The menu owns the keys while open (also over a dialog) and gives the focus back to what opened
  // it when it closes without a choice that moved the focus elsewhere.
  useFocusLayer(ref, {
    onKey: (event, root) => {
      if (event.key === "Escape" || event.key === "Tab") {
        event.preventDefault();
        event.stopPropagation();
        closeRef.current();
        return;
      }
      if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
      event.preventDefault();
      const enabled = [...root.querySelectorAll<HTMLButtonElement>(".menu-item:not(:disabled)")];
      if (enabled.length === 0) return;
      const at = enabled.indexOf(document.activeElement as HTMLButtonElement);
      const step = event.key === "ArrowDown" ? 1 : -1;
      const next = at < 0 ? (step > 0 ? 0 : enabled.length - 1) : (at + step + enabled.length) % enabled.length;
      enabled[next]!.focus();
    },
  });

  return (
    <motion.div
      ref={ref}
      role="menu"
      className="menu"
      style={{ left: place?.x ?? anchor.x, top: place?.y ?? anchor.y, visibility: place ? "visible" : "hidden" }}
      initial={{ opacity: 0, scale: 0.97 }}
      animate={place ? { opacity: 1, scale: 1 } : { opacity: 0, scale: 0.97 }}
      transition={{ duration: 0.12 }}
    >
      {items.map((item, i) => (
        <div key={i} role="none">
          {item.separatorBefore && <div className="menu-separator" role="separator" />}
          <button
            type="button"
            role="menuitem"
            className={cls("menu-item", item.danger && "danger")}
            disabled={item.disabled}
            onClick={() => {
              // The menu is gone before the choice runs, so a dialog it opens takes the focus.
              flushSync(onClose);
              item.onSelect();
            }}
          >
            {item.icon}
            <span>{item.label}</span>
          </button>
        </div>
      ))}
    </motion.div>
  );
}
