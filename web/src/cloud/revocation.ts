// A sign-out whose logout call did not reach the server ends the session on this device only: the
// server still honours its refresh token, and a copy of it can outlive its removal in the browser
// profile's files. Such a sign-out leaves a record that a revocation is owed, holding nothing but
// that token (no access token, no user), and the revocation is sent at the next start and whenever
// the browser comes back online, until the server has answered. The web edition keeps that record
// in local storage; the desktop keeps it where it keeps the session, through the native side.

import { safeLocalStorage } from "../lib/browserStorage";
import { backendConfig, type BackendConfig } from "./client";

/**
 * The local-storage record of the refresh tokens whose sessions the server has still to end (the
 * web edition's, and where an earlier desktop version kept its own).
 */
export const OWED_REVOCATIONS_KEY = "quillbee.revocations-owed";

/** At most this many owed revocations are remembered (the oldest give way). */
export const OWED_REVOCATIONS_KEPT = 10;

type RecordStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

/**
 * Where this device keeps the revocations it owes: the web edition's local storage, or on the
 * desktop the native side (see desktopRevocations), whose calls take their time.
 */
export interface OwedRevocations {
  /** The refresh tokens owed, oldest first. */
  list(): Promise<string[]>;
  /** Replaces the list with what `edit` makes of it as it is then; edits run one after another. */
  update(edit: (tokens: string[]) => string[]): Promise<void>;
}

/** The tokens of a stored record; a missing or broken record holds none. */
export function parseOwedRevocations(text: string | null | undefined): string[] {
  try {
    const parsed: unknown = JSON.parse(text ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((t): t is string => typeof t === "string" && t !== "") : [];
  } catch {
    return [];
  }
}

/** The record of these tokens (the newest kept), or null when nothing is owed. */
export function formatOwedRevocations(tokens: string[]): string | null {
  return tokens.length === 0 ? null : JSON.stringify(tokens.slice(-OWED_REVOCATIONS_KEPT));
}

/** The web edition's record, in the page's local storage. */
export function localOwedRevocations(storage: RecordStorage | null = safeLocalStorage()): OwedRevocations {
  const read = () => {
    try {
      return parseOwedRevocations(storage?.getItem(OWED_REVOCATIONS_KEY));
    } catch {
      return [];
    }
  };
  return {
    list: async () => read(),
    // nothing between the read and the write yields, so edits cannot interleave
    update: async (edit) => {
      const text = formatOwedRevocations(edit(read()));
      try {
        if (text === null) storage?.removeItem(OWED_REVOCATIONS_KEY);
        else storage?.setItem(OWED_REVOCATIONS_KEY, text);
      } catch {
        // without storage nothing can be remembered: the session ends when its token expires
      }
    },
  };
}

export function owedRevocations(record: OwedRevocations): Promise<string[]> {
  return record.list();
}

/** Remembers that the session of this refresh token must still be ended on the server. */
export async function oweRevocation(record: OwedRevocations, refreshToken: string): Promise<void> {
  if (!refreshToken) return;
  await record.update((tokens) => [...tokens.filter((t) => t !== refreshToken), refreshToken]);
}

/** Puts `next` where `token` was (a refresh hands out a new token for the same session), or drops it. */
function settleToken(record: OwedRevocations, token: string, next: string | null): Promise<void> {
  return record.update((tokens) => {
    const at = tokens.indexOf(token);
    if (at < 0) return tokens;
    const changed = [...tokens];
    if (next) changed[at] = next;
    else changed.splice(at, 1);
    return changed;
  });
}

/** The server's verdict on one owed revocation: its session ended (now or before), or still owed. */
type Outcome = "ended" | "owed";

/**
 * Ends the session of one refresh token on the server. Logging out takes an access token, which a
 * token older than an hour no longer has: the token is first exchanged for one (which the server
 * answers with a new refresh token of the same session), then that session is logged out. A token
 * the server no longer takes belongs to a session that has ended already.
 */
async function revoke(config: BackendConfig, owed: { token: string }, record: OwedRevocations, fetcher: typeof fetch): Promise<Outcome> {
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
    const spent = owed.token;
    owed.token = session.refresh_token;
    // a record that cannot take the new token still lets the logout below end the session
    await settleToken(record, spent, session.refresh_token).catch(() => {});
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
  /** Where the owed revocations are kept; the web edition's local storage when not given. */
  record?: OwedRevocations;
  config?: BackendConfig | null;
  fetch?: typeof fetch;
}

/** Sends one owed revocation; answers whether its session has ended on the server (its record then goes). */
async function settleOne(token: string, config: BackendConfig, record: OwedRevocations, fetcher: typeof fetch): Promise<boolean> {
  // the token as it is recorded now: a refresh on the way replaces it
  const owed = { token };
  let outcome: Outcome;
  try {
    outcome = await revoke(config, owed, record, fetcher);
  } catch {
    outcome = "owed";
  }
  // a record that could not drop it sends it again later, and the server answers it has ended
  if (outcome === "ended") await settleToken(record, owed.token, null).catch(() => {});
  return outcome === "ended";
}

function resolved(deps: RevocationDeps) {
  return {
    record: deps.record ?? localOwedRevocations(),
    config: deps.config === undefined ? backendConfig() : deps.config,
    fetcher: deps.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init)),
  };
}

/** Sends the owed revocation of one refresh token now; answers whether the server ended its session. */
export async function settleOwedRevocation(token: string, deps: RevocationDeps = {}): Promise<boolean> {
  const { record, config, fetcher } = resolved(deps);
  if (!config) return false;
  return settleOne(token, config, record, fetcher);
}

let settling: Promise<void> | null = null;

/**
 * Sends every owed revocation once; what the server does not answer stays owed for the next try.
 * Calls while one is under way join it.
 */
export function settleOwedRevocations(deps: RevocationDeps = {}): Promise<void> {
  settling ??= (async () => {
    const { record, config, fetcher } = resolved(deps);
    if (!config) return;
    for (const token of await record.list()) await settleOne(token, config, record, fetcher);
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
