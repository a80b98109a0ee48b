// A sign-out whose logout call did not reach the server ends the session on this device only: the
// server still honours its refresh token, and a copy of it can outlive its removal in the browser
// profile's files. Such a sign-out leaves a record that a revocation is owed, holding nothing but
// that token (no access token, no user), and the revocation is sent at the next start and whenever
// the browser comes back online, until the server has answered.

import { safeLocalStorage } from "../lib/browserStorage";
import { backendConfig, type BackendConfig } from "./client";

/** The local-storage record of the refresh tokens whose sessions the server has still to end. */
export const OWED_REVOCATIONS_KEY = "quillbee.revocations-owed";

/** At most this many owed revocations are remembered (the oldest give way). */
export const OWED_REVOCATIONS_KEPT = 10;

type RecordStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export function owedRevocations(storage: Pick<Storage, "getItem"> | null): string[] {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(OWED_REVOCATIONS_KEY) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((t): t is string => typeof t === "string" && t !== "") : [];
  } catch {
    return [];
  }
}

function writeOwed(storage: RecordStorage | null, tokens: string[]): void {
  try {
    if (tokens.length === 0) storage?.removeItem(OWED_REVOCATIONS_KEY);
    else storage?.setItem(OWED_REVOCATIONS_KEY, JSON.stringify(tokens.slice(-OWED_REVOCATIONS_KEPT)));
  } catch {
    // without storage nothing can be remembered: the session ends when its token expires
  }
}

/** Remembers that the session of this refresh token must still be ended on the server. */
export function oweRevocation(storage: RecordStorage | null, refreshToken: string): void {
  if (!refreshToken) return;
  writeOwed(storage, [...owedRevocations(storage).filter((t) => t !== refreshToken), refreshToken]);
}

/** Puts `next` where `token` was (a refresh hands out a new token for the same session), or drops it. */
function settleToken(storage: RecordStorage | null, token: string, next: string | null): void {
  const tokens = owedRevocations(storage);
  const at = tokens.indexOf(token);
  if (at < 0) return;
  if (next) tokens[at] = next;
  else tokens.splice(at, 1);
  writeOwed(storage, tokens);
}

/** The server's verdict on one owed revocation: its session ended (now or before), or still owed. */
type Outcome = "ended" | "owed";

/**
 * Ends the session of one refresh token on the server. Logging out takes an access token, which a
 * token older than an hour no longer has: the token is first exchanged for one (which the server
 * answers with a new refresh token of the same session), then that session is logged out. A token
 * the server no longer takes belongs to a session that has ended already.
 */
async function revoke(config: BackendConfig, owed: { token: string }, storage: RecordStorage | null, fetcher: typeof fetch): Promise<Outcome> {
  const headers = { apikey: config.key, "content-type": "application/json" };
  const refreshed = await fetcher(`${config.url}/auth/v1/token?grant_type=refresh_token`, {
    method: "POST",
    headers,
    body: JSON.stringify({ refresh_token: owed.token }),
    cache: "no-store",
  });
  // the auth service's answer to a token it does not take (spent, revoked, unknown): no session opens with it
  if (refreshed.status === 400) return "ended";
  if (!refreshed.ok) return "owed";
  const session = (await refreshed.json().catch(() => null)) as { access_token?: unknown; refresh_token?: unknown } | null;
  if (typeof session?.access_token !== "string") return "owed";
  // the old token is spent: should the logout fail, the new one is what revokes the session later
  if (typeof session.refresh_token === "string" && session.refresh_token) {
    settleToken(storage, owed.token, session.refresh_token);
    owed.token = session.refresh_token;
  }
  const loggedOut = await fetcher(`${config.url}/auth/v1/logout?scope=local`, {
    method: "POST",
    headers: { ...headers, authorization: `Bearer ${session.access_token}` },
    cache: "no-store",
  });
  // a session the server cannot find (or no longer lets log out) has ended already
  if (loggedOut.ok || [401, 403, 404].includes(loggedOut.status)) return "ended";
  return "owed";
}

export interface RevocationDeps {
  storage?: RecordStorage | null;
  config?: BackendConfig | null;
  fetch?: typeof fetch;
}

/** Sends one owed revocation; answers whether its session has ended on the server (its record then goes). */
async function settleOne(token: string, config: BackendConfig, storage: RecordStorage | null, fetcher: typeof fetch): Promise<boolean> {
  // the token as it is recorded now: a refresh on the way replaces it
  const owed = { token };
  let outcome: Outcome;
  try {
    outcome = await revoke(config, owed, storage, fetcher);
  } catch {
    outcome = "owed";
  }
  if (outcome === "ended") settleToken(storage, owed.token, null);
  return outcome === "ended";
}

function resolved(deps: RevocationDeps) {
  return {
    storage: deps.storage === undefined ? safeLocalStorage() : deps.storage,
    config: deps.config === undefined ? backendConfig() : deps.config,
    fetcher: deps.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init)),
  };
}

/** Sends the owed revocation of one refresh token now; answers whether the server ended its session. */
export async function settleOwedRevocation(token: string, deps: RevocationDeps = {}): Promise<boolean> {
  const { storage, config, fetcher } = resolved(deps);
  if (!config) return false;
  return settleOne(token, config, storage, fetcher);
}

let settling: Promise<void> | null = null;

/**
 * Sends every owed revocation once; what the server does not answer stays owed for the next try.
 * Calls while one is under way join it.
 */
export function settleOwedRevocations(deps: RevocationDeps = {}): Promise<void> {
  settling ??= (async () => {
    const { storage, config, fetcher } = resolved(deps);
    if (!config) return;
    for (const token of owedRevocations(storage)) await settleOne(token, config, storage, fetcher);
  })().finally(() => {
    settling = null;
  });
  return settling;
}

/** Sends the owed revocations now and each time the browser comes back online; answers the stop. */
export function settleOwedRevocationsWhenReachable(win: Window = window, deps: RevocationDeps = {}): () => void {
  const settle = () => void settleOwedRevocations(deps).catch(() => {});
  settle();
  win.addEventListener("online", settle);
  return () => win.removeEventListener("online", settle);
}
