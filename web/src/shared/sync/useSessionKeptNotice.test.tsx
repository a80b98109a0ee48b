import { afterEach, beforeEach, expect, it } from "vitest";
import { act } from "react";
import { AUTH_STORAGE_KEY, desktopSessionStorage, SESSION_IN_MEMORY_TEXT } from "../../cloud";
import type { MemoryDatabase } from "../../data/memoryDatabase";
import { closeApp, openDatabase, renderApp, settle } from "../../test/testApp";
import { useSessionKeptNotice } from "./useSessionKeptNotice";

let db: MemoryDatabase;
beforeEach(async () => {
  db = await openDatabase();
});
afterEach(() => closeApp(db));

function Notice() {
  useSessionKeptNotice(true);
  return null;
}

it("tells the student once that a sign-in the keyring couldn't take lasts until Quillbee closes", async () => {
  await renderApp(db, <Notice />);
  const call = async <T,>(cmd: string): Promise<T> => (cmd === "account_session_save" ? { kept: "memory" } : null) as T;
  const storage = desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call, legacy: null });
  await act(async () => {
    await storage.setItem(AUTH_STORAGE_KEY, "{}");
    await storage.setItem(AUTH_STORAGE_KEY, "{}");
  });
  await settle();
  const toasts = [...document.querySelectorAll(".toast")].filter((t) => t.textContent?.includes(SESSION_IN_MEMORY_TEXT));
  expect(toasts).toHaveLength(1);
});
