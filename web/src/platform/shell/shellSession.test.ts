import { describe, expect, it, vi } from "vitest";
import { CODE_HEADER, CODE_STORAGE_KEY, createShellSession, SESSION_PATH, SESSION_STORAGE_KEY, type SessionStore } from "./shellSession";

function memoryStore(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  const store: SessionStore = {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
  return { items, store };
}

const blocked: SessionStore = {
  getItem: () => {
    throw new Error("denied");
  },
  setItem: () => {
    throw new Error("denied");
  },
  removeItem: () => {
    throw new Error("denied");
  },
};

function shell(answer: () => Response) {
  return vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => answer());
}

const granted = () => new Response(JSON.stringify({ session: "s3cret" }), { status: 200 });
const spent = () => new Response(JSON.stringify("This address has been used already."), { status: 403 });

function place(href: string, store: SessionStore | null, fetch: typeof globalThis.fetch) {
  const addresses: string[] = [];
  return { addresses, place: { href, replaceAddress: (a: string) => void addresses.push(a), store, fetch } };
}

describe("createShellSession", () => {
  it("takes the code out of the address at once and trades it once for a session kept in the tab", async () => {
    const { items, store } = memoryStore();
    const fetch = shell(granted);
    const { addresses, place: p } = place("http://127.0.0.1:5000/?access=c0de&x=1#/courses", store, fetch);
    const session = createShellSession(p);
    expect(addresses).toEqual(["/?x=1#/courses"]);
    expect(session.known()).toBe(true);
    expect(session.current()).toBeNull();
    const [first, second] = await Promise.all([session.ready(), session.ready()]);
    expect([first, second]).toEqual(["s3cret", "s3cret"]);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch.mock.calls[0]?.[0]).toBe(SESSION_PATH);
    expect(fetch.mock.calls[0]?.[1]).toMatchObject({ method: "POST", headers: { [CODE_HEADER]: "c0de" } });
    expect(items.get(SESSION_STORAGE_KEY)).toBe("s3cret");
    expect(items.has(CODE_STORAGE_KEY)).toBe(false);
    expect(session.current()).toBe("s3cret");
  });

  it("keeps working after a reload from the tab's storage, asking the shell nothing", async () => {
    const { store } = memoryStore({ [SESSION_STORAGE_KEY]: "s3cret" });
    const fetch = shell(granted);
    const { addresses, place: p } = place("http://127.0.0.1:5000/#/home", store, fetch);
    const session = createShellSession(p);
    expect(await session.ready()).toBe("s3cret");
    expect(fetch).not.toHaveBeenCalled();
    expect(addresses).toEqual([]);
  });

  it("trades again a code that a reload interrupted", async () => {
    const { store } = memoryStore({ [CODE_STORAGE_KEY]: "c0de" });
    const fetch = shell(granted);
    expect(await createShellSession(place("http://127.0.0.1:5000/", store, fetch).place).ready()).toBe("s3cret");
  });

  it.each([
    ["with no session of the tab's, rejects with the shell's text", {}, "reject"],
    ["beside the tab's own session, keeps that session", { [SESSION_STORAGE_KEY]: "mine" }, "mine"],
  ])("a spent code, %s", async (_what, initial, outcome) => {
    const { store } = memoryStore(initial);
    const session = createShellSession(place("http://127.0.0.1:5000/?access=used", store, shell(spent)).place);
    if (outcome === "reject") await expect(session.ready()).rejects.toBe("This address has been used already.");
    else expect(await session.ready()).toBe(outcome);
  });

  it("a page without code or session is not the shell's", async () => {
    const { store } = memoryStore();
    const session = createShellSession(place("https://quillbee.example/app?code=oauth", store, shell(granted)).place);
    expect(session.known()).toBe(false);
    expect(await session.ready()).toBeNull();
  });

  it("survives storage that refuses access, keeping the session in memory", async () => {
    const session = createShellSession(place("http://127.0.0.1:5000/?access=c0de", blocked, shell(granted)).place);
    expect(await session.ready()).toBe("s3cret");
    expect(session.current()).toBe("s3cret");
  });
});
