import { AnimatePresence, motion } from "motion/react";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { QuotedText } from "./bidi";
import { cls } from "./cls";
import { isUndoKey, pushToast, removeToast, toastDuration, toastText, undoTarget, type Toast, type ToastOptions } from "./toastQueue";

export interface ToastApi {
  show: (message: string, options?: ToastOptions) => void;
}

const ToastContext = createContext<ToastApi | null>(null);

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error("useToast outside provider");
  return api;
}

/** Once the pointer or the focus leaves a held toast, it stays at least this long (ms). */
const AFTER_HOLD_MS = 1500;

/** Where typing goes: there Ctrl+Z is the field's own undo, not the toast's. */
function typingIn(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== "function") return false;
  return el.isContentEditable || el.closest("input, textarea, select, [contenteditable]:not([contenteditable='false'])") !== null;
}

interface ToastTimer {
  timer: ReturnType<typeof setTimeout> | null;
  /** Time left (ms) when the timer last started or stopped. */
  remaining: number;
  startedAt: number;
  /** Why the toast is kept: the pointer is over it, the focus is inside it. */
  holds: Set<"hover" | "focus">;
}

export function ToastProvider({ children }: { children?: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const shown = useRef<Toast[]>([]);
  shown.current = toasts;
  const nextId = useRef(1);
  const timers = useRef(new Map<number, ToastTimer>());

  const dismiss = useCallback((id: number) => {
    const entry = timers.current.get(id);
    if (entry?.timer) clearTimeout(entry.timer);
    timers.current.delete(id);
    setToasts((list) => removeToast(list, id));
  }, []);

  const run = useCallback(
    (id: number, ms: number) => {
      const entry = timers.current.get(id);
      if (!entry) return;
      entry.remaining = ms;
      entry.startedAt = Date.now();
      entry.timer = setTimeout(() => dismiss(id), ms);
    },
    [dismiss],
  );

  const show = useCallback(
    (message: string, options: ToastOptions = {}) => {
      const toast: Toast = { ...options, id: nextId.current++, message };
      setToasts((list) => {
        const next = pushToast(list, toast);
        // A toast pushed out by a newer one takes its timer with it.
        for (const old of list) {
          if (next.includes(old)) continue;
          const entry = timers.current.get(old.id);
          if (entry?.timer) clearTimeout(entry.timer);
          timers.current.delete(old.id);
        }
        return next;
      });
      timers.current.set(toast.id, { timer: null, remaining: 0, startedAt: 0, holds: new Set() });
      run(toast.id, toastDuration(options));
    },
    [run],
  );

  // A toast the student is pointing at or has tabbed into stays until they leave it.
  const hold = useCallback((id: number, why: "hover" | "focus") => {
    const entry = timers.current.get(id);
    if (!entry) return;
    if (entry.holds.size === 0 && entry.timer) {
      clearTimeout(entry.timer);
      entry.timer = null;
      entry.remaining = Math.max(0, entry.remaining - (Date.now() - entry.startedAt));
    }
    entry.holds.add(why);
  }, []);

  const release = useCallback(
    (id: number, why: "hover" | "focus") => {
      const entry = timers.current.get(id);
      if (!entry || !entry.holds.delete(why) || entry.holds.size > 0) return;
      run(id, Math.max(entry.remaining, AFTER_HOLD_MS));
    },
    [run],
  );

  const act = useCallback(
    (toast: Toast) => {
      toast.action?.run();
      dismiss(toast.id);
    },
    [dismiss],
  );

  // Ctrl+Z runs the newest toast's Undo while it shows, so Undo is one key away wherever the focus is.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !isUndoKey(event) || typingIn(event.target)) return;
      const target = undoTarget(shown.current);
      if (!target) return;
      event.preventDefault();
      act(target);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [act]);

  useEffect(() => {
    const all = timers.current;
    return () => {
      for (const entry of all.values()) if (entry.timer) clearTimeout(entry.timer);
      all.clear();
    };
  }, []);

  const api = useMemo(() => ({ show }), [show]);
  return (
    <ToastContext.Provider value={api}>
      {children}
      {createPortal(
        <div className="toasts" role="status" aria-live="polite">
          <AnimatePresence initial={false}>
            {toasts.map((t) => (
              <motion.div
                key={t.id}
                layout
                className={cls("toast", t.tone === "error" && "error")}
                initial={{ opacity: 0, y: 16, scale: 0.96 }}
                animate={{ opacity: 1, y: 0, scale: 1 }}
                exit={{ opacity: 0, y: 8, scale: 0.96 }}
                transition={{ type: "spring", stiffness: 500, damping: 36 }}
                onMouseEnter={() => hold(t.id, "hover")}
                onMouseLeave={() => release(t.id, "hover")}
                onFocus={() => hold(t.id, "focus")}
                onBlur={(e) => {
                  if (!e.currentTarget.contains(e.relatedTarget as Node | null)) release(t.id, "focus");
                }}
              >
                <span className="toast-text">
                  <QuotedText text={toastText(t.message)} />
                </span>
                {t.action && (
                  <button
                    type="button"
                    className="toast-action"
                    aria-keyshortcuts={t.action.label === "Undo" ? "Control+Z" : undefined}
                    title={t.action.label === "Undo" ? "Undo (Ctrl+Z)" : undefined}
                    onClick={() => act(t)}
                  >
                    {t.action.label}
                  </button>
                )}
              </motion.div>
            ))}
          </AnimatePresence>
        </div>,
        document.body,
      )}
    </ToastContext.Provider>
  );
}
