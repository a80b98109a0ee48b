// Test support: the application's providers over an in-memory database with the whole schema, a
// fixed calendar day with faked timers, and helpers to wait for the page and to type into
// controlled fields. Time moves only when a test says so (`advance`): autosave delays and toast
// durations are exact, and nothing depends on how fast the machine is.
import { act, type ReactNode } from "react";
import { vi } from "vitest";
import { AppProviders } from "../app/App";
import { useApp, type AppContextValue } from "../context";
import { resetDatabaseForTests, setDatabase, type DbAdapter } from "../data/db";
import { createMemoryDatabase, type MemoryDatabase } from "../data/memoryDatabase";
import { resetKeptEditsForTests } from "../data/keptEdits";
import { cleanup, render, waitFor, type Rendered } from "./render";

export { advance } from "./render";

/** Wednesday 2026-10-14, 09:00 local time. */
export const FIXED_NOW = new Date(2026, 9, 14, 9, 0, 0);
export const FIXED_TODAY = "2026-10-14";

export interface TestApp {
  db: MemoryDatabase;
  view: Rendered;
  app: () => AppContextValue;
  rows: (sql: string) => Record<string, unknown>[];
}

/** The calls of the installed database that have not answered yet. */
let inFlight = 0;
/** What every write fails with while the database refuses writes (a full disk), else null. */
let refusal: string | null = null;

/** Makes every write of the installed database fail with `message` (as a full disk does), until null. */
export function refuseWrites(message: string | null): void {
  refusal = message;
}

function counted(db: DbAdapter): DbAdapter {
  const track = <T,>(call: () => Promise<T>): Promise<T> => {
    inFlight += 1;
    return call().finally(() => (inFlight -= 1));
  };
  return {
    kind: db.kind,
    select: (sql, params) => track(() => db.select(sql, params)),
    execute: (sql, params) => track(() => (refusal === null ? db.execute(sql, params) : Promise.reject(new Error(refusal)))),
    transaction: (statements) => track(() => (refusal === null ? db.transaction(statements) : Promise.reject(new Error(refusal)))),
  };
}

/** Turns the page until no database call is under way and the document has stopped changing. */
export async function settle(): Promise<void> {
  let changed = false;
  const observer = new MutationObserver(() => (changed = true));
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  let calm = 0;
  try {
    await waitFor(
      () => {
        calm = !changed && inFlight === 0 ? calm + 1 : 0;
        changed = false;
        // A few calm turns in a row: a re-read answered in one turn renders in the next.
        return calm >= 3;
      },
      { what: "the page to settle" },
    );
  } finally {
    observer.disconnect();
  }
}

export async function openDatabase(): Promise<MemoryDatabase> {
  vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  vi.setSystemTime(FIXED_NOW);
  const db = await createMemoryDatabase();
  inFlight = 0;
  refusal = null;
  setDatabase(counted(db));
  await db.execute("INSERT INTO settings (key, value) VALUES ('onboarding', '{\"completedAt\":\"2026-01-01T00:00:00Z\"}')");
  return db;
}

export async function renderApp(db: MemoryDatabase, node: ReactNode, options: { isDesktop?: boolean } = {}): Promise<TestApp> {
  let current: AppContextValue | null = null;
  function Probe() {
    current = useApp();
    return null;
  }
  const view = await render(
    // The screens under test render no pages of their own: a move takes effect at once.
    <AppProviders isDesktop={options.isDesktop ?? false} prepareRoute={null}>
      <Probe />
      {node}
    </AppProviders>,
  );
  await settle();
  const rows = (sql: string) =>
    db.raw.exec({ sql, rowMode: "object", returnValue: "resultRows" }) as Record<string, unknown>[];
  return { db, view, app: () => current!, rows };
}

export async function closeApp(db: MemoryDatabase): Promise<void> {
  await cleanup();
  db.close();
  resetDatabaseForTests();
  resetKeptEditsForTests();
  vi.useRealTimers();
}

/** Sets a controlled input's value the way typing does, so React sees the change. */
export async function typeInto(element: Element | null, value: string): Promise<void> {
  if (!element) throw new Error("nothing to type into");
  const input = element as HTMLInputElement;
  const proto = input instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

export function toastTexts(): string[] {
  return [...document.querySelectorAll(".toast > span")].map((t) => t.textContent ?? "");
}

export function toastAction(label: string): HTMLElement | null {
  return [...document.querySelectorAll<HTMLElement>(".toast button")].find((b) => b.textContent === label) ?? null;
}
