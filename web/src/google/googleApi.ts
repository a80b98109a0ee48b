// The Google Calendar API v3 client of the mirror: one authorised request with retries. Google is
// called straight from the page with an access token that the account's backend issues; where the
// token comes from is handed in, so this client knows nothing of the account.
import { BACKEND_OVERRIDE_KEY } from "../cloud/client";
import { safeLocalStorage } from "../lib/browserStorage";

/** Google's own address; a build may point the interface at another one (a local stand-in). */
export const GOOGLE_CALENDAR_BASE = "https://www.googleapis.com/calendar/v3";

export const UNREACHABLE = "Couldn’t reach Google.";
export const OFFLINE = "You’re offline.";
export const API_NOT_ENABLED = "The Google Calendar API isn’t enabled for Quillbee yet (the app owner needs to enable it).";

export const MAX_ATTEMPTS = 4;
export const FIRST_BACKOFF_MS = 800;

/** An https address, or a plain http one on the loopback (how tests reach a stand-in); else null. */
function acceptedBase(setting: unknown): string | null {
  if (typeof setting !== "string") return null;
  const text = setting.trim().replace(/\/+$/, "");
  const accepted = /^https:\/\/[^\s/]+/i.test(text) || /^http:\/\/127\.0\.0\.1:\d+(\/|$)/i.test(text);
  return accepted ? text : null;
}

/** The `googleApi` of the developer's backend record in local storage (see the backend client). */
function overrideSetting(storage: Pick<Storage, "getItem"> | null): unknown {
  try {
    const raw = storage?.getItem(BACKEND_OVERRIDE_KEY);
    return raw ? (JSON.parse(raw) as { googleApi?: unknown }).googleApi : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The base address in force: the address that a developer's backend record points at (a local
 * stand-in serves the backend and Google side by side), else the build setting, each only when it
 * is an https address or a loopback http one; else Google's own. A trailing "/" is dropped. The
 * desktop page's policy reaches no other host unless the program is started pointing at it too.
 */
export function googleCalendarBase(
  setting: unknown = import.meta.env?.VITE_QUILLBEE_GOOGLE_API_BASE,
  storage: Pick<Storage, "getItem"> | null = safeLocalStorage(),
): string {
  return acceptedBase(overrideSetting(storage)) ?? acceptedBase(setting) ?? GOOGLE_CALENDAR_BASE;
}

/** The browser's IANA time zone, "UTC" when it names none. */
export function browserTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

export interface AccessTokenSource {
  /** A Google access token; with refresh, the cached one is forgotten and a fresh one fetched. */
  (options: { refresh: boolean }): Promise<string>;
}

export interface GoogleApiOptions {
  getAccessToken: AccessTokenSource;
  base?: string;
  fetch?: typeof fetch;
  /** Waits between attempts; timers by default, so fake timers drive it in tests. */
  sleep?: (ms: number) => Promise<void>;
  isOnline?: () => boolean;
  timeZone?: string;
}

export interface GoogleAnswer {
  status: number;
  /** The parsed body; null for 204 and for a body that is not JSON. */
  json: unknown;
}

export interface GoogleApi {
  timeZone: string;
  /** One request to a path under the API base, e.g. "/calendars". */
  fetch(method: string, path: string, body?: unknown): Promise<GoogleAnswer>;
}

export type HttpMethod = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

interface GoogleErrorBody {
  error?: { message?: unknown; errors?: { reason?: unknown }[] };
}

function errorOf(json: unknown): GoogleErrorBody["error"] | undefined {
  return json !== null && typeof json === "object" ? (json as GoogleErrorBody).error : undefined;
}

/** Quota answers come as 403 with a reason such as rateLimitExceeded or userRateLimitExceeded. */
function isRateLimit(answer: GoogleAnswer): boolean {
  const reason = errorOf(answer.json)?.errors?.[0]?.reason;
  return answer.status === 403 && typeof reason === "string" && reason.includes("ateLimit");
}

function isRetryable(answer: GoogleAnswer): boolean {
  return answer.status === 429 || answer.status >= 500 || isRateLimit(answer);
}

/** The user's sentence for a failed answer. */
export function googleErrorText(answer: GoogleAnswer): string {
  const raw = errorOf(answer.json)?.message;
  const message = typeof raw === "string" && raw !== "" ? raw : "unknown error";
  if (answer.status === 403 && /has not been used|disabled/i.test(message)) return API_NOT_ENABLED;
  return `Google Calendar error ${answer.status}: ${message}`;
}

/** A failed answer as a thrown error with its sentence. */
export function failWith(answer: GoogleAnswer): never {
  throw new Error(googleErrorText(answer));
}

export function isGone(status: number): boolean {
  return status === 404 || status === 410;
}

export function isSuccess(status: number): boolean {
  return status >= 200 && status < 300;
}

function defaultSleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function defaultOnline(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

async function readAnswer(response: Response): Promise<GoogleAnswer> {
  if (response.status === 204) return { status: 204, json: null };
  try {
    const text = await response.text();
    return { status: response.status, json: text === "" ? null : JSON.parse(text) };
  } catch {
    return { status: response.status, json: null };
  }
}

/**
 * At most four attempts. A 401 on the first asks for a fresh token and tries again at once; rate
 * limits and server errors on attempts 1-3 wait 800 ms, then 1600, then 3200; anything else, and
 * every answer of the fourth attempt, goes back to the caller. A request that never reaches Google
 * fails at once: retrying while offline would only delay the message.
 */
export async function googleFetch(options: GoogleApiOptions, method: HttpMethod, url: string, body?: unknown): Promise<GoogleAnswer> {
  const doFetch = options.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));
  const sleep = options.sleep ?? defaultSleep;
  const online = options.isOnline ?? defaultOnline;
  let backoff = FIRST_BACKOFF_MS;
  let refresh = false;
  for (let attempt = 1; ; attempt += 1) {
    const token = await options.getAccessToken({ refresh });
    refresh = false;
    const headers: Record<string, string> = { authorization: `Bearer ${token}` };
    if (body !== undefined) headers["content-type"] = "application/json";
    let response: Response;
    try {
      response = await doFetch(url, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    } catch {
      throw new Error(online() ? UNREACHABLE : OFFLINE);
    }
    const answer = await readAnswer(response);
    if (attempt >= MAX_ATTEMPTS) return answer;
    if (answer.status === 401 && attempt === 1) {
      refresh = true;
      continue;
    }
    if (isRetryable(answer)) {
      await sleep(backoff);
      backoff *= 2;
      continue;
    }
    return answer;
  }
}

/** The client over a base address: paths are joined to it, ids in them already percent-encoded. */
export function createGoogleApi(options: GoogleApiOptions): GoogleApi {
  const base = (options.base ?? googleCalendarBase()).replace(/\/+$/, "");
  return {
    timeZone: options.timeZone ?? browserTimeZone(),
    fetch: (method, path, body) => googleFetch(options, method as HttpMethod, `${base}${path}`, body),
  };
}

/** A Google id as one path segment. */
export function seg(id: string): string {
  return encodeURIComponent(id);
}
