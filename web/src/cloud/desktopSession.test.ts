import { afterEach, describe, expect, it, vi } from "vitest";
import { AUTH_STORAGE_KEY, createBackendClient, sessionStorageForEdition } from "./client";
import { desktopSessionStorage } from "./desktopSession";

const SESSION = JSON.stringify({ access_token: "access-1", refresh_token: "refresh-1" });

/** The native side as the commands answer: one slot, and what each call was. */
function nativeSide({ stored = null as string | null, kept = "keyring", failSave = false, failClear = false } = {}) {
  const calls: { cmd: string; args?: Record<string, unknown> }[] = [];
  let slot = stored;
  const call = async <T,>(cmd: string, args?: Record<string, unknown>): Promise<T> => {
    calls.push({ cmd, args });
    if (cmd === "account_session_load") return slot as T;
    if (cmd === "account_session_save") {
      if (failSave) throw new Error("Keyring unavailable: no bus");
      slot = String(args?.session);
      return { kept } as T;
    }
    if (cmd === "account_session_clear") {
      slot = null;
      if (failClear) throw new Error("Keyring unavailable: no bus");
      return null as T;
    }
    throw new Error(`unexpected ${cmd}`);
  };
  return { call, calls, slot: () => slot, named: (cmd: string) => calls.filter((c) => c.cmd === cmd) };
}

afterEach(() => localStorage.clear());

describe("the desktop's session storage", () => {
  it("is the desktop's; the web edition keeps its session in local storage", () => {
    expect(sessionStorageForEdition(true)).not.toBe(localStorage);
    expect(sessionStorageForEdition(false)).toBe(localStorage);
  });

  it("keeps the session through the native side and nothing of it in the page's storage", async () => {
    const native = nativeSide();
    const storage = desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call: native.call, legacy: localStorage });
    expect(await storage.getItem(AUTH_STORAGE_KEY)).toBeNull();
    await storage.setItem(AUTH_STORAGE_KEY, SESSION);
    expect(native.slot()).toBe(SESSION);
    expect(await storage.getItem(AUTH_STORAGE_KEY)).toBe(SESSION);
    // read once per page: the library asks before every call
    expect(native.named("account_session_load")).toHaveLength(1);
    expect(localStorage.length).toBe(0);
    await storage.removeItem(AUTH_STORAGE_KEY);
    expect(native.named("account_session_clear")).toHaveLength(1);
    expect(await storage.getItem(AUTH_STORAGE_KEY)).toBeNull();
  });

  it.each([
    ["an earlier version's session moves to the keyring and leaves local storage", { stored: null }, SESSION, null, 1],
    ["a session already in the keyring wins, and the old copy goes", { stored: "newer" }, "newer", null, 0],
    ["a move that fails keeps the old copy where it was, signed in", { stored: null, failSave: true }, SESSION, SESSION, 1],
  ])("%s", async (_name, native, answered, left, saves) => {
    localStorage.setItem(AUTH_STORAGE_KEY, SESSION);
    const side = nativeSide(native);
    const storage = desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call: side.call, legacy: localStorage });
    expect(await storage.getItem(AUTH_STORAGE_KEY)).toBe(answered);
    expect(localStorage.getItem(AUTH_STORAGE_KEY)).toBe(left);
    expect(side.named("account_session_save")).toHaveLength(saves);
    if (saves) expect(side.named("account_session_save")[0]?.args).toEqual({ session: SESSION });
  });

  it("signs out even when the keyring misses the removal, and clears an old local copy too", async () => {
    localStorage.setItem(AUTH_STORAGE_KEY, SESSION);
    const side = nativeSide({ stored: SESSION, failClear: true });
    const storage = desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call: side.call, legacy: localStorage });
    await expect(storage.removeItem(AUTH_STORAGE_KEY)).resolves.toBeUndefined();
    expect(await storage.getItem(AUTH_STORAGE_KEY)).toBeNull();
    expect(localStorage.getItem(AUTH_STORAGE_KEY)).toBeNull();
  });

  it("tells the student once when the session lives in the program's memory only", async () => {
    const onMemoryOnly = vi.fn();
    const side = nativeSide({ kept: "memory" });
    const storage = desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call: side.call, legacy: localStorage, onMemoryOnly });
    await storage.setItem(AUTH_STORAGE_KEY, SESSION);
    await storage.setItem(AUTH_STORAGE_KEY, SESSION);
    expect(onMemoryOnly).toHaveBeenCalledTimes(1);
  });

  it("keeps the library's other keys (a sign-in flow's state) in the page's memory", async () => {
    const side = nativeSide();
    const storage = desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call: side.call, legacy: localStorage });
    await storage.setItem(`${AUTH_STORAGE_KEY}-code-verifier`, "verifier");
    expect(await storage.getItem(`${AUTH_STORAGE_KEY}-code-verifier`)).toBe("verifier");
    expect(side.calls).toEqual([]);
    expect(localStorage.length).toBe(0);
  });

  it("is what the backend client signs in with: the tokens reach the native side only", async () => {
    vi.stubGlobal("fetch", async (input: RequestInfo | URL) => {
      expect(new URL(String(input)).pathname).toBe("/auth/v1/token");
      const body = {
        access_token: "header.payload.signature",
        refresh_token: "refresh-from-server",
        token_type: "bearer",
        expires_in: 3600,
        expires_at: Math.floor(Date.now() / 1000) + 3600,
        user: { id: "u1", email: "desk@student.test", aud: "authenticated", app_metadata: {}, user_metadata: {}, created_at: "2026-01-01T00:00:00Z" },
      };
      return new Response(JSON.stringify(body), { status: 200, headers: { "content-type": "application/json" } });
    });
    try {
      const side = nativeSide();
      const storage = desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY, call: side.call, legacy: localStorage });
      const client = await createBackendClient({ url: "https://backend.example", key: "sb_publishable_test" }, storage);
      const { error } = await client.auth.signInWithPassword({ email: "desk@student.test", password: "correct horse battery" });
      expect(error).toBeNull();
      expect(side.slot()).toContain("refresh-from-server");
      const kept = Object.keys(localStorage).map((k) => `${k}=${localStorage.getItem(k)}`).join("\n");
      expect(kept).not.toContain("refresh-from-server");
      expect(kept).not.toContain("header.payload.signature");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
