import { describe, expect, it } from "vitest";
import { localOwedRevocations, OWED_REVOCATIONS_KEY, owedRevocations, oweRevocation, settleOwedRevocations } from "./revocation";

const CONFIG = { url: "https://backend.example", key: "sb_publishable_test" };

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    items,
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
  };
}

type Answer = number | "unreachable";

/** The auth service answering the refresh and the logout as told; records what was sent. */
function authService(refresh: Answer, logout: Answer) {
  const sent: string[] = [];
  const answer = (status: Answer, body?: unknown) => {
    if (status === "unreachable") throw new TypeError("Failed to fetch");
    return new Response(body === undefined || status >= 300 ? null : JSON.stringify(body), { status });
  };
  const fetcher = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input);
    const headers = new Headers(init?.headers);
    expect(init?.cache).toBe("no-store");
    expect(headers.get("apikey")).toBe(CONFIG.key);
    if (url === `${CONFIG.url}/auth/v1/token?grant_type=refresh_token`) {
      sent.push(`refresh ${(JSON.parse(String(init?.body)) as { refresh_token: string }).refresh_token}`);
      return answer(refresh, { access_token: "fresh-access", refresh_token: "next-refresh" });
    }
    if (url === `${CONFIG.url}/auth/v1/logout?scope=local`) {
      sent.push(`logout ${headers.get("authorization")}`);
      return answer(logout);
    }
    throw new Error(`unexpected ${url}`);
  }) as typeof fetch;
  return { sent, fetcher };
}

describe("owed revocations", () => {
  it.each<[string, Answer, Answer, string[], string[]]>([
    ["ended on the server", 200, 204, ["refresh old-refresh", "logout Bearer fresh-access"], []],
    ["a token the server no longer takes: ended before", 400, 204, ["refresh old-refresh"], []],
    ["a session the logout no longer finds", 200, 404, ["refresh old-refresh", "logout Bearer fresh-access"], []],
    ["the server unreachable: still owed", "unreachable", 204, ["refresh old-refresh"], ["old-refresh"]],
    ["the server failing: still owed", 503, 204, ["refresh old-refresh"], ["old-refresh"]],
    // the refresh spent the old token: the new one is what can end the session later
    ["the logout failing after the refresh: owed with the new token", 200, 503, ["refresh old-refresh", "logout Bearer fresh-access"], ["next-refresh"]],
  ])("%s", async (_name, refresh, logout, sent, left) => {
    const storage = memoryStorage();
    const record = localOwedRevocations(storage);
    await oweRevocation(record, "old-refresh");
    const service = authService(refresh, logout);
    await settleOwedRevocations({ record, config: CONFIG, fetch: service.fetcher });
    expect(service.sent).toEqual(sent);
    expect(await owedRevocations(record)).toEqual(left);
    if (left.length === 0) expect(storage.items.has(OWED_REVOCATIONS_KEY)).toBe(false);
  });

  it("keeps every owed token until each is sent, and none twice", async () => {
    const record = localOwedRevocations(memoryStorage());
    await oweRevocation(record, "first");
    await oweRevocation(record, "second");
    await oweRevocation(record, "first");
    expect(await owedRevocations(record)).toEqual(["second", "first"]);
    await settleOwedRevocations({ record, config: null, fetch: authService(200, 204).fetcher });
    expect(await owedRevocations(record)).toEqual(["second", "first"]);
  });
});
