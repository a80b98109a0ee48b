import { afterEach, beforeEach, expect, it } from "vitest";
import { act } from "react";
import { announceConflict } from "../../cloud";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { closeApp, openDatabase, renderApp, settle } from "../../test/testApp";
import { useConflictNotice } from "./useConflictNotice";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

function Notice({ enabled }: { enabled: boolean }) {
  useConflictNotice(enabled);
  return null;
}

it.each([
  ["says where a conflict copy went, with a way there", true],
  ["stays quiet where it is not asked for", false],
])("%s", async (_name, enabled) => {
  const { app } = await renderApp(db, <Notice enabled={enabled} />);
  await act(async () => announceConflict("backup:u:conflict:2026-10-14T09:00:00.000Z"));
  await settle();
  const toast = [...document.querySelectorAll(".toast")].find((t) => t.textContent?.includes("Unsynced changes from this device"));
  expect(toast !== undefined).toBe(enabled);
  if (!toast) return;
  const show = [...toast.querySelectorAll("button")].find((b) => b.textContent === "Show")!;
  await act(async () => show.click());
  expect(app().route).toMatchObject({ name: "settings", section: "account" });
});
