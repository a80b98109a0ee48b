// A small rendering harness for component and hook tests: mounts into a fresh element of the document
// and runs every update inside act().

import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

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

/** Lets the page settle until the check passes (lazy chunks load over several turns). */
export async function waitFor(check: () => boolean, rounds = 200): Promise<void> {
  for (let i = 0; i < rounds; i++) {
    if (check()) return;
    await act(async () => new Promise((r) => setTimeout(r, 5)));
  }
  if (!check()) throw new Error("the page never reached the expected state");
}
