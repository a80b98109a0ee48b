import { afterEach, describe, expect, it, vi } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import { getDatabase, resetDatabaseForTests } from "../data/db";
import { fakeAccount, fakeVault } from "../test/fakeCloud";
import { deleteUnfinishedText, SERVER_NOT_TOLD, UNSYNCED_WEB } from "./session";
import { CLOUD_DATA_DELETED_TEXT } from "./sync";
import { AUTH_STORAGE_KEY } from "./client";
import { localOwedRevocations, owedRevocations } from "./revocation";
import { createMemoryStore } from "../data/web/webStore";
import { CONFLICT_EVENT, SIGNED_OUT_NOTICE_KEY, startWebCloud, takeSignedOutNotice, type WebVault } from "./webCloud";

function webVault(text: string): WebVault {
  const vault = fakeVault(text);
  return {
    ...vault,
    kind: "web",
    execute: async () => ({ changes: 1, lastInsertId: 1 }),
    transaction: async () => [],
    // the fake's own fields stay reachable for the test
    get text() {
      return vault.text;
    },
    write: vault.write,
  } as WebVault & { text: string; write(t: string): void };
}

function parts(vault: WebVault, account = fakeAccount()) {
  const signOut = vi.fn(async () => ({ error: null }));
  const cleared: string[] = [];
  const left: string[] = [];
  return {
    account,
    signOut,
    cleared,
    left,
    value: {
      client: { auth: { signOut } } as unknown as SupabaseClient,
      store: createMemoryStore(),
      openUserDatabase: vi.fn(async () => vault),
      inspectDatabaseBytes: async () => ({ ok: true }),
      clearLocalUserData: async (uid: string) => void cleared.push(uid),
      setFileOwner: vi.fn(),
      backend: (uid: string) => account.backend(uid),
      leave: (path: string) => void left.push(path),
    },
  };
}

afterEach(() => resetDatabaseForTests());

describe("startWebCloud", () => {
  it("opens the user's database, installs it, and syncs before answering", async () => {
    const vault = webVault("mine");
    const p = parts(vault);
    const session = await startWebCloud({ id: "u", email: "u@x" }, p.value);
    expect(p.value.openUserDatabase).toHaveBeenCalledWith("u");
    expect(p.value.setFileOwner).toHaveBeenCalledWith("u");
    expect(getDatabase().kind).toBe("web");
    expect(p.account.row?.version).toBe(1);
    expect(session.user).toEqual({ id: "u", email: "u@x" });
  });

  it("opens while the browser's persistence prompt goes unanswered, and asks only on the student's first press", async () => {
    const p = parts(webVault("mine"));
    const requestPersistentStorage = vi.fn(() => new Promise<void>(() => {}));
    const session = await startWebCloud({ id: "u", email: "" }, { ...p.value, requestPersistentStorage });
    expect(getDatabase().kind).toBe("web");
    expect(requestPersistentStorage).not.toHaveBeenCalled();
    window.dispatchEvent(new PointerEvent("pointerdown"));
    window.dispatchEvent(new PointerEvent("pointerdown"));
    expect(requestPersistentStorage).toHaveBeenCalledTimes(1);
    await session.dispose();
  });

  it("announces a saved conflict copy with the window event", async () => {
    const account = fakeAccount();
    account.commitDirect("u/db/00000001-a.sqlite", "theirs");
    const vault = webVault("");
    const p = parts(vault, account);
    const heard: string[] = [];
    const listen = (e: Event) => heard.push((e as CustomEvent<string>).detail);
    window.addEventListener(CONFLICT_EVENT, listen);
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    (vault as unknown as { write(t: string): void }).write("mine");
    account.commitDirect("u/db/00000002-b.sqlite", "theirs again");
    await session.engine.syncNow();
    window.removeEventListener(CONFLICT_EVENT, listen);
    expect(heard).toHaveLength(1);
    expect(heard[0]).toMatch(/^backup:u:conflict:/);
  });

  it("refuses to sign out with unsynced changes unless forced, then clears the device", async () => {
    const vault = webVault("mine");
    const p = parts(vault);
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    (vault as unknown as { write(t: string): void }).write("unsynced");
    // the last sync before signing out cannot upload (a one-off failure of the next upload)
    p.account.duringUpload = () => {
      throw new Error("offline");
    };
    await expect(session.signOut()).rejects.toThrow(UNSYNCED_WEB);
    expect(p.signOut).not.toHaveBeenCalled();
    p.account.duringUpload = () => {
      throw new Error("offline");
    };
    await session.signOut({ force: true });
    session.engine.stop();
    expect(p.signOut).toHaveBeenCalled();
    expect(p.cleared).toEqual(["u"]);
    expect(p.left).toEqual(["/login"]);
  });

  it("writes a save still waiting on its timer before it clears the device, not after", async () => {
    const vault = webVault("mine");
    const p = parts(vault);
    const order: string[] = [];
    vault.flush = async () => void order.push("flush");
    p.value.clearLocalUserData = async (uid: string) => void order.push(`clear ${uid}`);
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    order.length = 0;
    await session.deleteCloudData();
    expect(order).toEqual(["flush", "clear u"]);
  });

  it("deletes every cloud file and the row, then leaves for the front page", async () => {
    const vault = webVault("mine");
    const p = parts(vault);
    for (let i = 0; i < 450; i += 1) p.account.objects.set(`u/files/${i}-f`, { bytes: new Uint8Array(), createdAt: "t" });
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    await session.deleteCloudData();
    expect(p.account.objects.size).toBe(0);
    expect(p.account.row).toBeNull();
    expect(p.left).toEqual(["/"]);
    expect(p.cleared).toEqual(["u"]);
  });
  it("ends the session on this device when the server can't be told, and leaves the sign-in page a notice", async () => {
    const vault = webVault("mine");
    const p = parts(vault);
    p.signOut.mockImplementation(async () => ({ error: new Error("Failed to fetch") }) as never);
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    localStorage.setItem(
      AUTH_STORAGE_KEY,
      JSON.stringify({ access_token: "the-access-token", refresh_token: "the-refresh-token", user: { id: "u", email: "u@student.test" } }),
    );
    expect(await session.signOut()).toEqual({ notice: SERVER_NOT_TOLD });
    expect(p.signOut).toHaveBeenCalledWith({ scope: "local" });
    expect(localStorage.getItem(AUTH_STORAGE_KEY)).toBeNull();
    // the server is still to end the session: only its refresh token is kept, to revoke it with
    expect(await owedRevocations(localOwedRevocations(localStorage))).toEqual(["the-refresh-token"]);
    const kept = Object.keys(localStorage).map((k) => localStorage.getItem(k) ?? "").join("\n");
    expect(kept).not.toMatch(/the-access-token|u@student\.test/);
    localStorage.clear();
    expect(p.cleared).toEqual(["u"]);
    expect(p.left).toEqual(["/login"]);
    expect(sessionStorage.getItem(SIGNED_OUT_NOTICE_KEY)).toBe(SERVER_NOT_TOLD);
    expect(takeSignedOutNotice()).toBe(SERVER_NOT_TOLD);
    expect(takeSignedOutNotice()).toBeNull();
  });

  it("disposes everything it started: no sync on page events, no tracking, a closed database", async () => {
    const vault = webVault("mine") as WebVault & { write(t: string): void };
    const close = vi.fn();
    vault.close = close;
    const p = parts(vault);
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    await session.dispose();
    await session.dispose();
    const reads = p.account.calls.filter((c) => c === "readVault").length;
    window.dispatchEvent(new Event("online"));
    document.dispatchEvent(new Event("visibilitychange"));
    await session.engine.syncNow().catch(() => {}); // lets any run the events began finish
    // the session has ended: not even a direct request reaches the account
    expect(p.account.calls.filter((c) => c === "readVault").length).toBe(reads);
    await p.value.store.del("sync:u");
    vault.write("typed after the sign-out");
    expect(session.engine.hasUnsyncedChanges).toBe(false);
    expect(await p.value.store.get("sync:u")).toBeUndefined();
    expect(close).toHaveBeenCalledTimes(1);
    expect(p.signOut).not.toHaveBeenCalled();
  });

  it("starts syncing again after a failed deletion of the cloud data, and says so", async () => {
    const vault = webVault("mine") as WebVault & { write(t: string): void };
    const p = parts(vault);
    const backend = p.account.backend("u");
    p.value.backend = () => ({ ...backend, list: async () => Promise.reject(new Error("Storage is down.")) });
    const failing = await startWebCloud({ id: "u", email: "" }, p.value);
    await expect(failing.deleteCloudData()).rejects.toThrow(deleteUnfinishedText("Storage is down."));
    expect(p.left).toEqual([]);
    expect(p.signOut).not.toHaveBeenCalled();
    vault.write("still here");
    expect(failing.engine.hasUnsyncedChanges).toBe(true);
    await failing.dispose();
  });

  it("signs out anyway at once: the stored session is gone at the click, whatever the server and the library still owe", async () => {
    const vault = webVault("mine") as WebVault & { write(t: string): void };
    const p = parts(vault);
    // the library is stuck behind a refresh the server never answers
    p.signOut.mockImplementation(() => new Promise(() => {}) as never);
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    localStorage.setItem(AUTH_STORAGE_KEY, JSON.stringify({ access_token: "the-access-token", refresh_token: "the-refresh-token" }));
    // the account stops answering at all
    const backend = (session.engine as unknown as { backend: Record<string, unknown> }).backend;
    for (const call of ["readVault", "upload", "commit", "list", "remove"]) backend[call] = () => new Promise(() => {});
    vault.write("unsynced");
    void session.engine.syncNow();
    const signingOut = session.signOut({ force: true });
    expect(localStorage.getItem(AUTH_STORAGE_KEY)).toBeNull();
    expect(await owedRevocations(localOwedRevocations(localStorage))).toEqual(["the-refresh-token"]);
    expect(await signingOut).toEqual({ notice: SERVER_NOT_TOLD });
    expect(p.cleared).toEqual(["u"]);
    expect(p.left).toEqual(["/login"]);
    localStorage.clear();
    sessionStorage.clear();
  });

  it("signs out, keeping this device's data, when another device deleted the cloud data", async () => {
    const vault = webVault("mine") as WebVault & { write(t: string): void };
    const p = parts(vault);
    const session = await startWebCloud({ id: "u", email: "" }, p.value);
    expect(p.account.row?.version).toBe(1);
    p.account.objects.clear();
    p.account.row = null;
    await session.engine.syncNow();
    await vi.waitFor(() => expect(p.left).toEqual(["/login"]));
    expect(p.cleared).toEqual([]);
    expect(p.account.row).toBeNull();
    expect(takeSignedOutNotice()).toBe(CLOUD_DATA_DELETED_TEXT);
    expect(await p.value.store.get("sync:u")).toMatchObject({ baseVersion: 0, dirty: true });
  });

  it("signs out at its first sync when the cloud data was deleted while it was away", async () => {
    const vault = webVault("mine");
    const p = parts(vault);
    await p.value.store.set("sync:u", { baseVersion: 3, dirty: false, lastSyncedAt: null });
    await startWebCloud({ id: "u", email: "" }, p.value);
    await vi.waitFor(() => expect(p.left).toEqual(["/login"]));
    expect(p.account.row).toBeNull();
    expect(p.cleared).toEqual([]);
    expect(takeSignedOutNotice()).toBe(CLOUD_DATA_DELETED_TEXT);
  });
});
