// Editors save by themselves: a change waits `delay` ms for the next one, and every pending save is
// flushed when the window loses focus, the page is hidden or left, or the editor closes. A flush
// hands its write to the database before it returns: on "pagehide" the page may be gone before any
// promise callback runs, so a write deferred even by a microtask could never leave it.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "./errors";
import { forgetKeptEdit, keepEdit, retryDelay, saveKeeping, takeKeptEdit } from "./keptEdits";

export type AutosaveState = "idle" | "pending" | "saving" | "saved" | "error";

export interface AutosaveOptions {
  delay?: number;
  enabled?: boolean;
  /** Changing it (another item loaded) takes the current value as saved. */
  baselineKey?: unknown;
  /**
   * The item's identity among kept edits: an edit of it that failed to save after its editor went
   * is superseded by this editor's next save rather than written over it later.
   */
  keepKey?: string;
}

export interface Autosave {
  state: AutosaveState;
  error: string | null;
  /**
   * Starts the pending save now; settles (never rejects) once it has succeeded or failed, with
   * whether nothing is left unsaved.
   */
  flush: () => Promise<boolean>;
}

export const AUTOSAVE_DELAY_MS = 800;
export const DRAFT_AUTOSAVE_DELAY_MS = 600;

const flushes = new Set<() => Promise<unknown>>();

/**
 * Starts every mounted editor's pending save at once (each write is under way when this returns)
 * and settles when all of them have succeeded or failed.
 */
export function flushAllAutosaves(): Promise<void> {
  return Promise.all([...flushes].map((flush) => flush())).then(() => undefined);
}

/**
 * Adds a save of an editor that keeps its own timer (the note editor) to those flushed when the window
 * loses focus, the page is hidden or left, or the window closes. Returns the function that removes it.
 */
export function registerFlush(flush: () => Promise<unknown>): () => void {
  flushes.add(flush);
  return () => void flushes.delete(flush);
}

if (typeof window !== "undefined") {
  const flushNow = () => void flushAllAutosaves();
  window.addEventListener("blur", flushNow);
  window.addEventListener("pagehide", flushNow);
  // As soon as the page is asked to go: the database's worker may stop with the page.
  window.addEventListener("beforeunload", flushNow);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushNow();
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

let anonymousEditors = 0;

/**
 * `save` must hand its write to the database before its first await (no read first): a flush as the
 * page goes runs it once, and nothing it awaits would ever come back.
 *
 * A failed save is tried again by itself, later and later, while the editor is open; an edit that
 * is still unsaved when its editor closes, moves to another item or unmounts is kept and tried
 * again after it (`keepEdit`), so a full disk never takes it away.
 */
export function useAutosave<T>(value: T, save: (value: T) => Promise<unknown>, options: AutosaveOptions = {}): Autosave {
  const { delay = AUTOSAVE_DELAY_MS, enabled = true, baselineKey } = options;
  const ownKey = useRef<string | null>(null);
  ownKey.current ??= `autosave:${(anonymousEditors += 1)}`;
  const keepKey = options.keepKey ?? ownKey.current;
  const serialized = JSON.stringify(value) ?? "";
  const latest = useRef({ value, serialized, save, enabled, delay, keepKey });
  latest.current = { value, serialized, save, enabled, delay, keepKey };

  const baseline = useRef(serialized);
  // Counts the baselines: a save that ends after another item was loaded says nothing about it.
  const epoch = useRef(0);
  // The save under way: leaving the page fires blur, visibilitychange and pagehide one after the
  // other, and the same value must not be written three times.
  const inFlight = useRef<{ serialized: string; done: Promise<boolean> } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Whether a save succeeded since the baseline was last taken: an edit undone by hand then rests at
  // "Saved" rather than "Changes save automatically".
  const savedSinceBaseline = useRef(false);
  const mounted = useRef(true);
  // The value whose save failed last and has not been saved since, and how many tries failed.
  const failed = useRef<{ value: T; serialized: string; save: (value: T) => Promise<unknown>; key: string } | null>(null);
  const failures = useRef(0);
  const [state, setState] = useState<AutosaveState>("idle");
  const [error, setError] = useState<string | null>(null);

  const stopTimer = () => {
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
    }
  };

  // An unsaved edit that this editor will no longer save (it closed, went to another item or
  // unmounted) goes on being tried without it.
  const park = useCallback(() => {
    const edit = failed.current;
    if (!edit) return;
    failed.current = null;
    failures.current = 0;
    stopTimer();
    keepEdit(edit.key, edit.value, () => edit.save(edit.value));
  }, []);

  const flush = useCallback(function flushPending(): Promise<boolean> {
    stopTimer();
    const { value: v, serialized: s, save: run, enabled: on, keepKey: key } = latest.current;
    if (s === baseline.current) return Promise.resolve(true);
    if (!on) return Promise.resolve(failed.current === null);
    if (inFlight.current?.serialized === s) return inFlight.current.done;
    // This save holds the newest text of the item: an older one kept from before must not land after it.
    takeKeptEdit(key);
    failed.current = null;
    if (mounted.current) setState("saving");
    // Called here, not in a promise callback: the write must be handed over before flush returns.
    const started = saveKeeping(key, v, () => run(v));
    const startedIn = epoch.current;
    const done = started.then(
      () => {
        failures.current = 0;
        if (epoch.current !== startedIn) return true;
        baseline.current = s;
        savedSinceBaseline.current = true;
        if (!mounted.current) return true;
        setError(null);
        const now = latest.current;
        if (now.serialized === s) {
          setState("saved");
          return true;
        }
        setState("pending");
        // A change made while this save ran has its own timer, unless it went back to the value
        // saved before: then no change restarted a timer, and the value differs again only now.
        if (timer.current === null && now.enabled) timer.current = setTimeout(flushPending, now.delay);
        return true;
      },
      (e: unknown) => {
        failed.current = { value: v, serialized: s, save: run, key };
        failures.current += 1;
        const now = latest.current;
        if (!mounted.current || epoch.current !== startedIn || !now.enabled) {
          park();
          return false;
        }
        setError(errorMessage(e));
        setState("error");
        // Tried again without waiting for another change: the next change restarts the timer.
        if (timer.current === null) timer.current = setTimeout(flushPending, retryDelay(failures.current));
        return false;
      },
    );
    const entry = { serialized: s, done };
    inFlight.current = entry;
    void done.finally(() => {
      if (inFlight.current === entry) inFlight.current = null;
    });
    return done;
  }, [park]);

  // A new item (or the first render) is taken as saved.
  useEffect(() => {
    park();
    epoch.current += 1;
    baseline.current = latest.current.serialized;
    savedSinceBaseline.current = false;
    stopTimer();
    setState("idle");
    setError(null);
  }, [baselineKey, park]);

  useEffect(() => {
    if (serialized === baseline.current) {
      // Changed back to what is stored: nothing is left to save, so nothing may go on saying so.
      // A save under way settles the state itself when it ends.
      stopTimer();
      if (failed.current) forgetKeptEdit(failed.current.key);
      failed.current = null;
      failures.current = 0;
      if (inFlight.current === null) {
        setError(null);
        setState((was) => (was === "pending" || was === "error" ? (savedSinceBaseline.current ? "saved" : "idle") : was));
      }
      return;
    }
    if (!enabled) {
      // Closed (or made invalid) over a failed save: nobody here will try it again.
      park();
      return;
    }
    setState("pending");
    stopTimer();
    timer.current = setTimeout(flush, delay);
  }, [serialized, enabled, delay, flush, park]);

  useEffect(() => {
    mounted.current = true;
    flushes.add(flush);
    return () => {
      flushes.delete(flush);
      mounted.current = false;
      void flush();
      park();
    };
  }, [flush, park]);

  return { state, error, flush };
}
