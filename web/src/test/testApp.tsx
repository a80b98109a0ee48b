// Test support: the application's providers over an in-memory database with the whole schema, a
// fixed calendar day, and helpers to type into controlled fields.
import { act, type ReactNode } from "react";
import { vi } from "vitest";
import { AppProviders } from "../app/App";
import { useApp, type AppContextValue } from "../context";
import { resetDatabaseForTests, setDatabase } from "../data/db";
import { createMemoryDatabase, type MemoryDatabase } from "../data/memoryDatabase";
import { cleanup, flushAsync, render, type Rendered } from "./render";

/** Wednesday 2026-10-14, 09:00 local time. */
export const FIXED_NOW = new Date(2026, 9, 14, 9, 0, 0);
export const FIXED_TODAY = "2026-10-14";

export interface TestApp {
  db: MemoryDatabase;
  view: Rendered;
  app: () => AppContextValue;
  rows: (sql: string) => Record<string, unknown>[];
}

export async function settle(rounds = 6): Promise<void> {
  for (let i = 0; i < rounds; i++) {
    await flushAsync();
    await act(async () => new Promise((r) => setTimeout(r, 0)));
  }
}

export async function openDatabase(): Promise<MemoryDatabase> {
  // Only the calendar is fixed: timers still run, so autosave and toasts behave as in use.
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(FIXED_NOW);
  const db = await createMemoryDatabase();
  setDatabase(db);
  await db.execute("INSERT INTO settings (key, value) VALUES ('onboarding', '{\"completedAt\":\"2026-01-01T00:00:00Z\"}')");
  return db;
}

export async function renderApp(db: MemoryDatabase, node: ReactNode): Promise<TestApp> {
  let current: AppContextValue | null = null;
  function Probe() {
    current = useApp();
    return null;
  }
  const view = await render(
    <AppProviders isDesktop={false}>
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
