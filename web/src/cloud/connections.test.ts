import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const calls: { action: string; args: Record<string, unknown> }[] = [];
let answer: (action: string, args: Record<string, unknown>) => unknown = () => ({});

vi.mock("./server", async (importOriginal) => {
  const real = await importOriginal<typeof import("./server")>();
  return {
    ...real,
    callServer: vi.fn(async (action: string, args: Record<string, unknown> = {}) => {
      calls.push({ action, args });
      const value = answer(action, args);
      if (value instanceof Error) throw value;
      return value;
    }),
  };
});
vi.mock("../platform", async (importOriginal) => {
  const real = await importOriginal<typeof import("../platform")>();
  return { ...real, native: { ...real.native, openUrl: vi.fn(async () => null) } };
});

const {
  accessToken,
  aiGenerate,
  connect,
  finishConnect,
  forgetProviderTokens,
  forgetToken,
  PENDING_KEY,
  pkceChallenge,
  readAiStatus,
  reconnectText,
  SPOTIFY_API,
  spotifyPlaylists,
  STATE_MISMATCH_TEXT,
} = await import("./connections");
const { onTablesChanged } = await import("../data");
const { ServerError } = await import("./server");

function session(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
    removeItem: (k: string) => void data.delete(k),
  };
}

beforeEach(() => {
  calls.length = 0;
  forgetToken("google");
  forgetToken("spotify");
});
afterEach(() => vi.useRealTimers());

describe("accessToken", () => {
  it("reuses a token until 60 s before it expires, and refetches one of 60 s or less each time", async () => {
    let now = 1_000_000;
    let n = 0;
    answer = () => ({ accessToken: `t${(n += 1)}`, expiresIn: 120 });
    expect(await accessToken("google", () => now)).toBe("t1");
    now += 59_000;
    expect(await accessToken("google", () => now)).toBe("t1");
    now += 2_000;
    expect(await accessToken("google", () => now)).toBe("t2");
    answer = () => ({ accessToken: `s${(n += 1)}`, expiresIn: 60 });
    expect(await accessToken("spotify", () => now)).toBe("s3");
    expect(await accessToken("spotify", () => now)).toBe("s4");
  });

  it("forgets every provider's token at a change of account, and drops one still being fetched", async () => {
    let n = 0;
    answer = () => ({ accessToken: `a${(n += 1)}`, expiresIn: 3600 });
    expect(await accessToken("google")).toBe("a1");
    expect(await accessToken("spotify")).toBe("a2");
    forgetProviderTokens();
    expect(await accessToken("google")).toBe("a3");
    expect(await accessToken("spotify")).toBe("a4");

    // the previous account's answer arrives after the sign-out: nobody gets it, nothing keeps it
    let release: (value: unknown) => void = () => {};
    answer = () => new Promise((done) => (release = done));
    forgetToken("google");
    const late = accessToken("google");
    forgetProviderTokens();
    release({ accessToken: "previous account", expiresIn: 3600 });
    await expect(late).rejects.toMatchObject({ status: 401 });
    answer = () => ({ accessToken: "next account", expiresIn: 3600 });
    expect(await accessToken("google")).toBe("next account");
  });

  it.each([404, 409])("turns %i into the reconnect text", async (status) => {
    answer = () => new ServerError(status, "gone");
    await expect(accessToken("google")).rejects.toMatchObject({ status, message: reconnectText("google") });
  });
});

describe("finishConnect", () => {
  const at = (search: string) => ({ pathname: "/oauth/callback", search });

  it("refuses a state that differs and removes the stored record", async () => {
    const store = session({ [PENDING_KEY]: JSON.stringify({ p: "google", verifier: "v", state: "google.abc", fromApp: true }) });
    const replace = vi.fn();
    expect(await finishConnect(at("?code=1&state=google.other"), store, replace)).toEqual({
      provider: "google",
      ok: false,
      message: STATE_MISMATCH_TEXT,
      fromApp: true,
    });
    expect(store.data.has(PENDING_KEY)).toBe(false);
    expect(replace).toHaveBeenCalledWith("/app");
    expect(calls).toEqual([]);
  });

  it("does nothing without a stored record, or away from the callback path", async () => {
    expect(await finishConnect(at("?code=1&state=x"), session(), vi.fn())).toBeNull();
    expect(await finishConnect({ pathname: "/app", search: "" }, session(), vi.fn())).toBeNull();
  });

  it.each([
    ["access_denied", "Connection cancelled."],
    ["server_error", "Sign-in failed (server_error)."],
  ])("reports the provider's error %s", async (error, message) => {
    const store = session({ [PENDING_KEY]: JSON.stringify({ p: "spotify", verifier: "v", state: "s", fromApp: false }) });
    expect(await finishConnect(at(`?error=${error}&state=s`), store, vi.fn())).toMatchObject({ ok: false, message });
  });

  it("finishes with the stored verifier", async () => {
    answer = () => ({});
    const store = session({ [PENDING_KEY]: JSON.stringify({ p: "google", verifier: "the-verifier", state: "s", fromApp: false }) });
    expect(await finishConnect(at("?code=c0de&state=s"), store, vi.fn())).toEqual({ provider: "google", ok: true, fromApp: false });
    expect(calls[0]).toMatchObject({ action: "oauth.finish", args: { provider: "google", code: "c0de", codeVerifier: "the-verifier" } });
  });
});

describe("connect", () => {
  it("answers true on the desktop when the provider was connected anew (its since changed)", async () => {
    vi.useFakeTimers();
    let since = "first";
    answer = () => ({ google: { available: true, connected: true, since, label: null }, spotify: {} });
    const done = connect("google", { desktop: true });
    await vi.advanceTimersByTimeAsync(3000);
    since = "second";
    await vi.advanceTimersByTimeAsync(3000);
    expect(await done).toBe(true);
  });

  it("gives up after 180 s on the desktop", async () => {
    vi.useFakeTimers();
    answer = () => ({ google: { available: true, connected: false, since: null, label: null } });
    const done = connect("google", { desktop: true });
    await vi.advanceTimersByTimeAsync(181_000);
    expect(await done).toBe(false);
  });

  it("starts PKCE in the web edition and keeps the pending record", async () => {
    answer = () => ({ url: "https://consent.example/x" });
    const store = session();
    const navigate = vi.fn();
    expect(await connect("spotify", { desktop: false, session: store, navigate, href: "https://site.example/app?connect=spotify&from=app" })).toBe(false);
    const record = JSON.parse(store.data.get(PENDING_KEY)!);
    expect(record).toMatchObject({ p: "spotify", fromApp: true });
    expect(record.state).toMatch(/^spotify\.[A-Za-z0-9_-]{22}$/);
    expect(record.verifier).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect(calls[0]!.args.codeChallenge).toBe(await pkceChallenge(record.verifier));
    expect(navigate).toHaveBeenCalledWith("https://consent.example/x");
  });
});

describe("pkceChallenge", () => {
  it("matches the published S256 example", async () => {
    expect(await pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")).toBe("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  });
});

describe("the AI actions", () => {
  it("reads the day's allowance from status, and nothing when the backend cannot be asked", async () => {
    answer = () => ({ google: {}, spotify: {}, ai: { available: true, used: 3, limit: 20 } });
    expect(await readAiStatus()).toEqual({ available: true, used: 3, limit: 20 });
    answer = () => ({ google: {}, spotify: {} });
    expect(await readAiStatus()).toEqual({ available: false, used: 0, limit: 0 });
    answer = () => new ServerError(401, "Sign in to Quillbee (Settings › Account & sync) to use this.");
    expect(await readAiStatus()).toBeNull();
  });

  it("sends the PDF as standard base64 beside the request and refreshes the usage after the answer", async () => {
    const seen: string[][] = [];
    const stop = onTablesChanged((keys) => seen.push(keys));
    const reply = { text: "{}", model: "claude-haiku-5-5", inputTokens: 10, outputTokens: 2 };
    answer = () => reply;
    const request = { model: "claude-haiku-5-5", system: "s", prompt: "p" };
    // 0xfb 0xff become "+/" in the standard alphabet, not the URL-safe "-_".
    expect(await aiGenerate(request, new Uint8Array([0x25, 0x50, 0x44, 0x46, 0xfb, 0xff]))).toEqual(reply);
    await aiGenerate(request, null);
    stop();
    expect(calls).toEqual([
      { action: "ai.generate", args: { request, pdfBase64: "JVBERvv/" } },
      { action: "ai.generate", args: { request, pdfBase64: undefined } },
    ]);
    expect(seen).toEqual([["connections"], ["connections"]]);
  });
});

describe("spotifyPlaylists", () => {
  const page = (next: string | null, name: string) =>
    new Response(JSON.stringify({ items: [{ uri: `spotify:playlist:${name}`, name }], next }), { status: 200 });

  it.each([
    ["another host", "https://collector.example/v1/me/playlists?offset=50"],
    ["a look-alike host", "https://api.spotify.com.collector.example/v1/me/playlists?offset=50"],
    ["plain http", "http://api.spotify.com/v1/me/playlists?offset=50"],
    ["not an address", "/v1/me/playlists?offset=50"],
  ])("does not follow a next page on %s with the token", async (_label, next) => {
    answer = () => ({ accessToken: "spotify-token", expiresIn: 3600 });
    const fetcher = vi.fn(async (_url: string) => page(next, "First"));
    const lists = await spotifyPlaylists(fetcher as unknown as typeof fetch);
    expect(fetcher.mock.calls.map(([url]) => url)).toEqual([`${SPOTIFY_API}/v1/me/playlists?limit=50`]);
    expect(lists.map((p) => p.name)).toEqual(["First"]);
  });

  it("follows the Web API's own next pages", async () => {
    answer = () => ({ accessToken: "spotify-token", expiresIn: 3600 });
    const second = `${SPOTIFY_API}/v1/me/playlists?offset=50&limit=50`;
    const fetcher = vi.fn(async (url: string) => (url === second ? page(null, "Second") : page(second, "First")));
    const lists = await spotifyPlaylists(fetcher as unknown as typeof fetch);
    expect(fetcher.mock.calls.map(([url]) => url)).toEqual([`${SPOTIFY_API}/v1/me/playlists?limit=50`, second]);
    expect(lists.map((p) => p.name)).toEqual(["First", "Second"]);
  });
});
