// A small rendering harness for component and hook tests: mounts into a fresh element of the document
// and runs every update inside act().

import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { vi } from "vitest";

// The real clock and timer, taken before any test fakes them: waits are bounded in real time and
// let the real event loop run (module loads, the engine's promises), whatever the test fakes.
const realSetTimeout = globalThis.setTimeout.bind(globalThis);
const realNow = performance.now.bind(performance);

/** How long a wait lasts before it fails: well inside a test's own time-out, so a stuck test stops itself. */
export const WAIT_TIMEOUT_MS = 10_000;

export interface Rendered {
  container: HTMLElement;
  rerender(node: ReactNode): Promise<void>;
  unmount(): Promise<void>;
}

const mounted = new Set<Rendered>();

export async function render(node: ReactNode): Promise<Rendered> {
  const container = document.createElement("div");
  document.body.appendChild(container);
  let root: Root | null = createRoot(container);
  await act(async () => root!.render(node));
  const rendered: Rendered = {
    container,
    rerender: (next) => act(async () => root!.render(next)),
    unmount: async () => {
      if (!root) return;
      const r = root;
      root = null;
      await act(async () => r.unmount());
      container.remove();
      mounted.delete(rendered);
    },
  };
  mounted.add(rendered);
  return rendered;
}

export async function cleanup(): Promise<void> {
  for (const r of [...mounted]) await r.unmount();
  document.body.innerHTML = "";
}

/** Lets pending promises and React updates settle. */
export async function flushAsync(rounds = 3): Promise<void> {
  for (let i = 0; i < rounds; i++) await act(async () => await Promise.resolve());
}

/** Renders a hook and keeps its latest result. */
export async function renderHook<T>(hook: () => T): Promise<{ result: { current: T }; view: Rendered }> {
  const result = { current: undefined as T };
  function Probe() {
    result.current = hook();
    return null;
  }
  const view = await render(<Probe />);
  return { result, view };
}

export async function click(element: Element | null): Promise<void> {
  if (!element) throw new Error("nothing to click");
  await act(async () => {
    (element as HTMLElement).click();
  });
}

export async function key(target: EventTarget, init: KeyboardEventInit): Promise<KeyboardEvent> {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  await act(async () => {
    target.dispatchEvent(event);
  });
  return event;
}

/** The innermost element whose whole text is `text` (or matches it). */
export function byText(root: ParentNode, text: string | RegExp, selector = "*"): HTMLElement | null {
  const matches = (el: Element) =>
    typeof text === "string" ? el.textContent === text : text.test(el.textContent ?? "");
  const all = [...root.querySelectorAll<HTMLElement>(selector)].filter(matches);
  return all.find((el) => !all.some((other) => other !== el && el.contains(other))) ?? null;
}

/**
 * One turn of the page: the real event loop runs once, and timers a test has faked run when they
 * are due (time itself does not move on; `advance` moves it).
 */
export async function nextTurn(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => realSetTimeout(resolve, 0));
    if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(0);
  });
}

export interface WaitOptions {
  /** Real milliseconds before the wait fails. */
  timeout?: number;
  /** What is waited for, in the failure. */
  what?: string;
}

/** Turns the page until the check passes; fails after `timeout` real milliseconds. */
export async function waitFor(check: () => boolean, { timeout = WAIT_TIMEOUT_MS, what = "the expected state" }: WaitOptions = {}): Promise<void> {
  const deadline = realNow() + timeout;
  while (!check()) {
    if (realNow() > deadline) throw new Error(`waited ${timeout} ms for ${what}`);
    await nextTurn();
  }
}

/** Moves faked time on by `ms`, running what falls due on the way and the work it starts. */
export async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}
