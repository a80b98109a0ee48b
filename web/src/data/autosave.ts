// Editors save by themselves: a change waits `delay` ms for the next one, and every pending save is
// flushed when the window loses focus, the page is hidden or left, or the editor closes.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "./errors";

export type AutosaveState = "idle" | "pending" | "saving" | "saved" | "error";

export interface AutosaveOptions {
  delay?: number;
  enabled?: boolean;
  /** Changing it (another item loaded) takes the current value as saved. */
  baselineKey?: unknown;
}

export interface Autosave {
  state: AutosaveState;
  error: string | null;
  flush: () => void;
}

export const AUTOSAVE_DELAY_MS = 800;
export const DRAFT_AUTOSAVE_DELAY_MS = 600;

const flushes = new Set<() => void>();

/** Runs every mounted editor's pending save. */
export function flushAllAutosaves(): void {
  for (const flush of [...flushes]) flush();
}

if (typeof window !== "undefined") {
  window.addEventListener("blur", flushAllAutosaves);
  window.addEventListener("pagehide", flushAllAutosaves);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushAllAutosaves();
  });
}

export function autosaveLabel(state: AutosaveState, error?: string | null): string {
  switch (state) {
    case "pending":
    case "saving":
      return "Saving…";
    case "saved":
      return "Saved";
    case "error":
      return `Not saved: ${error || "unknown error"}`;
    default:
      return "Changes save automatically";
  }
}

export function useAutosave<T>(value: T, save: (value: T) => Promise<unknown>, options: AutosaveOptions = {}): Autosave {
  const { delay = AUTOSAVE_DELAY_MS, enabled = true, baselineKey } = options;
  const serialized = JSON.stringify(value) ?? "";
  const latest = useRef({ value, serialized, save, enabled });
  latest.current = { value, serialized, save, enabled };

  const baseline = useRef(serialized);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);
  const [state, setState] = useState<AutosaveState>("idle");
  const [error, setError] = useState<string | null>(null);

  const stopTimer = () => {
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
    }
  };

  const flush = useCallback(() => {
    stopTimer();
    const { value: v, serialized: s, save: run, enabled: on } = latest.current;
    if (!on || s === baseline.current) return;
    if (mounted.current) setState("saving");
    Promise.resolve()
      .then(() => run(v))
      .then(
        () => {
          baseline.current = s;
          if (!mounted.current) return;
          setError(null);
          setState(latest.current.serialized === s ? "saved" : "pending");
        },
        (e: unknown) => {
          if (!mounted.current) return;
          setError(errorMessage(e));
          setState("error");
        },
      );
  }, []);

  // A new item (or the first render) is taken as saved.
  useEffect(() => {
    baseline.current = latest.current.serialized;
    stopTimer();
    setState("idle");
    setError(null);
  }, [baselineKey]);

  useEffect(() => {
    if (!enabled || serialized === baseline.current) return;
    setState("pending");
    stopTimer();
    timer.current = setTimeout(flush, delay);
  }, [serialized, enabled, delay, flush]);

  useEffect(() => {
    mounted.current = true;
    flushes.add(flush);
    return () => {
      flushes.delete(flush);
      mounted.current = false;
      flush();
    };
  }, [flush]);

  return { state, error, flush };
}
