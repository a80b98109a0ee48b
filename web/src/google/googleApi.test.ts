import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { API_NOT_ENABLED, googleCalendarBase, googleErrorText, googleFetch, GOOGLE_CALENDAR_BASE, type GoogleApiOptions } from "./googleApi";

function reply(status: number, json?: unknown): Response {
  return new Response(json === undefined ? null : JSON.stringify(json), { status });
}

const error = (status: number, message: string, reason = "backendError") => ({ error: { code: status, message, errors: [{ reason, message }] } });

/** A fetch that answers from a list and records each request's method, address and token. */
function scripted(answers: (() => Response)[]) {
  const seen: { method: string; url: string; auth: string; type: string | undefined; body: unknown }[] = [];
  const fetch = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    const headers = init?.headers as Record<string, string>;
    seen.push({ method: init?.method ?? "GET", url: String(url), auth: headers.authorization!, type: headers["content-type"], body: init?.body });
    const next = answers.shift();
    if (!next) throw new Error("no more answers");
    return next();
  });
  return { fetch: fetch as unknown as typeof globalThis.fetch, seen };
}

describe("googleFetch", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function options(fetch: typeof globalThis.fetch, online = true): GoogleApiOptions & { tokens: boolean[] } {
    const tokens: boolean[] = [];
    let n = 0;
    return {
      tokens,
      fetch,
      isOnline: () => online,
      getAccessToken: async ({ refresh }) => {
        tokens.push(refresh);
        n += 1;
        return `token-${n}`;
      },
    };
  }

  it("sends the token and the JSON body, and answers the parsed reply", async () => {
    const { fetch, seen } = scripted([() => reply(200, { id: "c1" })]);
    const answer = await googleFetch(options(fetch), "POST", "https://g.test/calendars", { summary: "Quillbee" });
    expect(answer).toEqual({ status: 200, json: { id: "c1" } });
    expect(seen).toEqual([{ method: "POST", url: "https://g.test/calendars", auth: "Bearer token-1", type: "application/json", body: '{"summary":"Quillbee"}' }]);
  });

  it("answers 204 and a body that is not JSON as no JSON, and sends no content type without a body", async () => {
    const { fetch, seen } = scripted([() => new Response(null, { status: 204 }), () => new Response("<html>", { status: 502 })]);
    const o = { ...options(fetch), sleep: async () => undefined };
    expect(await googleFetch(o, "DELETE", "https://g.test/x")).toEqual({ status: 204, json: null });
    expect(seen[0]!.type).toBeUndefined();
  });

  it("forgets the token after a 401 on the first attempt and tries again at once", async () => {
    const { fetch, seen } = scripted([() => reply(401, error(401, "Invalid Credentials", "authError")), () => reply(200, {})]);
    const o = options(fetch);
    const answer = await googleFetch(o, "GET", "https://g.test/calendars/c1");
    expect(answer.status).toBe(200);
    expect(o.tokens).toEqual([false, true]);
    expect(seen.map((s) => s.auth)).toEqual(["Bearer token-1", "Bearer token-2"]);
  });

  it("answers a second 401 instead of asking again", async () => {
    const { fetch } = scripted([() => reply(401, error(401, "a")), () => reply(401, error(401, "b"))]);
    const o = options(fetch);
    expect((await googleFetch(o, "GET", "https://g.test/x")).status).toBe(401);
    expect(o.tokens).toEqual([false, true]);
  });

  it("waits 800, 1600 and 3200 ms through four 503s, then hands the fourth to the caller", async () => {
    const { fetch, seen } = scripted(Array.from({ length: 4 }, () => () => reply(503, error(503, "Backend Error"))));
    let settled: Awaited<ReturnType<typeof googleFetch>> | null = null;
    void googleFetch(options(fetch), "PUT", "https://g.test/e", {}).then((a) => (settled = a));
    const requestsAfter = async (ms: number) => {
      await vi.advanceTimersByTimeAsync(ms);
      return seen.length;
    };
    expect(await requestsAfter(0)).toBe(1);
    expect(await requestsAfter(799)).toBe(1);
    expect(await requestsAfter(1)).toBe(2);
    expect(await requestsAfter(1599)).toBe(2);
    expect(await requestsAfter(1)).toBe(3);
    expect(await requestsAfter(3199)).toBe(3);
    expect(await requestsAfter(1)).toBe(4);
    expect(settled).toMatchObject({ status: 503 });
    expect(googleErrorText(settled!)).toBe("Google Calendar error 503: Backend Error");
  });

  it.each([
    [429, error(429, "Too many"), true],
    [500, error(500, "x"), true],
    [403, error(403, "Rate Limit Exceeded", "rateLimitExceeded"), true],
    [403, error(403, "User Rate Limit Exceeded", "userRateLimitExceeded"), true],
    [403, error(403, "Forbidden", "forbidden"), false],
    [404, error(404, "Not Found", "notFound"), false],
    [409, error(409, "duplicate", "duplicate"), false],
  ])("a %i (%j) is retried: %s", async (status, body, retried) => {
    const { fetch, seen } = scripted([() => reply(status, body), () => reply(200, {})]);
    const answer = await googleFetch({ ...options(fetch), sleep: async () => undefined }, "GET", "https://g.test/x");
    expect(answer.status).toBe(retried ? 200 : status);
    expect(seen).toHaveLength(retried ? 2 : 1);
  });

  it.each([
    [true, "Couldn’t reach Google."],
    [false, "You’re offline."],
  ])("fails at once when the request never arrives (online %s)", async (online, text) => {
    const fetch = vi.fn(async () => {
      throw new TypeError("fetch failed");
    }) as unknown as typeof globalThis.fetch;
    await expect(googleFetch(options(fetch, online), "GET", "https://g.test/x")).rejects.toThrow(text);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("passes a failing token source's error on unchanged", async () => {
    const { fetch, seen } = scripted([]);
    const o = { fetch, getAccessToken: async () => Promise.reject(new Error("Google Calendar needs to be reconnected (Settings › Account & sync).")) };
    await expect(googleFetch(o, "GET", "https://g.test/x")).rejects.toThrow("needs to be reconnected");
    expect(seen).toHaveLength(0);
  });
});

describe("googleErrorText", () => {
  it.each([
    [{ status: 404, json: error(404, "Not Found") }, "Google Calendar error 404: Not Found"],
    [{ status: 500, json: null }, "Google Calendar error 500: unknown error"],
    [{ status: 400, json: { error: { message: "" } } }, "Google Calendar error 400: unknown error"],
    [{ status: 403, json: error(403, "Google Calendar API has not been used in project 123 before or it is disabled.", "accessNotConfigured") }, API_NOT_ENABLED],
    [{ status: 403, json: error(403, "The API is DISABLED for this project") }, API_NOT_ENABLED],
    [{ status: 400, json: error(400, "Access Not Configured. It has not been used") }, "Google Calendar error 400: Access Not Configured. It has not been used"],
  ])("%j → %s", (answer, text) => {
    expect(googleErrorText(answer)).toBe(text);
  });
});

describe("googleCalendarBase", () => {
  it.each([
    [undefined, GOOGLE_CALENDAR_BASE],
    ["", GOOGLE_CALENDAR_BASE],
    ["https://calendar.example.test/calendar/v3/", "https://calendar.example.test/calendar/v3"],
    ["http://127.0.0.1:4010/calendar/v3", "http://127.0.0.1:4010/calendar/v3"],
    ["http://evil.example/calendar/v3", GOOGLE_CALENDAR_BASE], // plain http only to the loopback stand-in
    ["javascript:alert(1)", GOOGLE_CALENDAR_BASE],
  ])("%s → %s", (setting, base) => {
    expect(googleCalendarBase(setting, null)).toBe(base);
  });

  const record = (value: unknown) => ({ getItem: (key: string) => (key === "quillbee.backend" ? JSON.stringify(value) : null) });
  it.each([
    [{ url: "http://127.0.0.1:5000", key: "k", googleApi: "http://127.0.0.1:5000/calendar/v3" }, "http://127.0.0.1:5000/calendar/v3"],
    [{ url: "http://127.0.0.1:5000", key: "k" }, "https://calendar.example.test/calendar/v3"],
    [{ googleApi: "http://evil.example/calendar/v3" }, "https://calendar.example.test/calendar/v3"],
  ])("the backend record %j over the build setting → %s", (value, base) => {
    expect(googleCalendarBase("https://calendar.example.test/calendar/v3", record(value))).toBe(base);
  });

  it("ignores a backend record that is not JSON", () => {
    expect(googleCalendarBase(undefined, { getItem: () => "{not json" })).toBe(GOOGLE_CALENDAR_BASE);
  });
});
