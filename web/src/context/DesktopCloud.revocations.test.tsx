// The desktop's sign-out while the server can't be reached, through the program's own storage: the
// session and the revocation it leaves owed are the native side's (a fake of its commands here),
// and nothing of either is in the page's local storage.
import type { SupabaseClient } from "@supabase/supabase-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryStore } from "../data/web/webStore";
import { fakeAccount, fakeVault } from "../test/fakeCloud";
import { cleanup, render, waitFor } from "../test/render";

const native = vi.hoisted(() => {
  const items = new Map<string, string>();
  const call = async (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
    const item = typeof args?.item === "string" ? args.item : "session";
    if (cmd === "account_session_load") return items.get(item) ?? null;
    if (cmd === "account_session_save") {
      items.set(item, String(args?.session));
      return { kept: "keyring" };
    }
    if (cmd === "account_session_clear") {
      items.delete(item);
      return null;
    }
    throw new Error(`This works in the installed Quillbee app. (${cmd})`);
  };
  return { items, call };
});

vi.mock("../platform", async (original) => ({ ...(await original<typeof import("../platform")>()), invoke: native.call }));

const USER = { id: "u", email: "u@student.test" };
const OWED_KEY = "quillbee.revocations-owed";
const BACKEND = { url: "https://backend.example", key: "sb_publishable_test" };

/** The native side's record of revocations owed, as tokens. */
function owedOnNativeSide(): string[] {
  const text = native.items.get("revocations-owed");
  return text ? (JSON.parse(text) as string[]) : [];
}

/** The auth service, reachable or not; records the refresh tokens it was sent. */
function authService(reachable: boolean) {
  const refreshed: string[] = [];
  const fetcher = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    if (!reachable) throw new TypeError("Failed to fetch");
    const url = String(input);
    if (url === `${BACKEND.url}/auth/v1/token?grant_type=refresh_token`) {
      refreshed.push((JSON.parse(String(init?.body)) as { refresh_token: string }).refresh_token);
      return new Response(JSON.stringify({ access_token: "fresh-access", refresh_token: "next-refresh" }), { status: 200 });
    }
    if (url === `${BACKEND.url}/auth/v1/logout?scope=local`) return new Response(null, { status: 204 });
    throw new Error(`unexpected ${url}`);
  });
  return { refreshed, fetcher };
}

/**
 * The desktop edition over fakes, in a module graph of its own: the session storage the program
 * keeps for the page is one per page, and each test is a page of its own.
 */
async function desktop({ signOutError = null as Error | null } = {}) {
  vi.resetModules();
  const { DesktopCloud } = await import("./DesktopCloud");
  const { useCloud } = await import("./cloud");
  const cloud = await import("../cloud");
  const signOut = vi.fn(async () => ({ error: signOutError }));
  const client = {
    auth: {
      getSession: async () => ({ data: { session: { user: USER } } }),
      signInWithPassword: async () => ({ data: { user: USER }, error: null }),
      signOut,
      onAuthStateChange: () => ({ data: { subscription: { unsubscribe: () => {} } } }),
    },
  } as unknown as SupabaseClient;
  const account = fakeAccount();
  const seen: { cloud: ReturnType<typeof useCloud> } = { cloud: null };
  function Probe() {
    seen.cloud = useCloud();
    return null;
  }
  await render(
    <DesktopCloud client={client} vault={fakeVault("this computer's")} store={createMemoryStore()} backend={(uid) => account.backend(uid)}>
      <Probe />
    </DesktopCloud>,
  );
  return { seen, signOut, SERVER_NOT_TOLD: cloud.SERVER_NOT_TOLD };
}

/** Everything the page keeps in local storage, as one text. */
const localText = () => Object.keys(localStorage).map((k) => `${k}=${localStorage.getItem(k)}`).join("\n");

beforeEach(() => native.items.clear());

afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.unstubAllGlobals();
});

describe("the desktop's owed revocations", () => {
  it("an offline sign-out leaves the refresh token owed on the native side, and nothing in local storage", async () => {
    vi.stubGlobal("fetch", authService(false).fetcher);
    native.items.set("session", JSON.stringify({ access_token: "desk-access", refresh_token: "desk-refresh", user: USER }));
    const d = await desktop({ signOutError: new TypeError("Failed to fetch") });
    await waitFor(() => d.seen.cloud !== null, { what: "the session" });
    expect(await d.seen.cloud!.signOut()).toEqual({ notice: d.SERVER_NOT_TOLD });
    expect(native.items.has("session")).toBe(false);
    expect(owedOnNativeSide()).toEqual(["desk-refresh"]);
    expect(localText()).not.toContain("desk-refresh");
    expect(localStorage.getItem(OWED_KEY)).toBeNull();
  });

  it("sends what is owed at the next start once the server can be reached, and forgets it", async () => {
    localStorage.setItem("quillbee.backend", JSON.stringify(BACKEND));
    const service = authService(true);
    vi.stubGlobal("fetch", service.fetcher);
    native.items.set("revocations-owed", JSON.stringify(["desk-refresh"]));
    await desktop();
    await waitFor(() => !native.items.has("revocations-owed"), { what: "nothing owed" });
    expect(service.refreshed).toEqual(["desk-refresh"]);
  });

  it("moves a record an earlier version left in local storage to the native side, once", async () => {
    localStorage.setItem("quillbee.backend", JSON.stringify(BACKEND));
    vi.stubGlobal("fetch", authService(false).fetcher);
    localStorage.setItem(OWED_KEY, JSON.stringify(["old-refresh"]));
    native.items.set("revocations-owed", JSON.stringify(["desk-refresh"]));
    await desktop();
    await waitFor(() => localStorage.getItem(OWED_KEY) === null, { what: "the old record gone from local storage" });
    expect(owedOnNativeSide()).toEqual(["old-refresh", "desk-refresh"]);
    expect(localText()).not.toContain("refresh");
  });
});
