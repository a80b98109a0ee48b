// The headless shell's credential of this page. The address the shell prints carries a one-time
// code, which may have travelled on a browser's command line (readable by every account of the
// computer) and stays in the browser's history: the page takes it out of its address at once and
// trades it for a session secret of its own. That secret lives in this tab's session storage,
// which is scoped by origin with its port (a cookie for 127.0.0.1 would reach every other
// program's server on that host too), so a reload keeps working and nothing else learns it.

import { failureText } from "./failureText";

/** The address's query parameter that carries the one-time code (not "code", which sign-in redirects use). */
export const CODE_PARAM = "access";
export const CODE_HEADER = "X-Quillbee-Code";
/** The shell's endpoint that trades a code for a session. */
export const SESSION_PATH = "/session";
/** Session-storage keys: the session secret, and a code taken from the address but not yet traded. */
export const SESSION_STORAGE_KEY = "quillbee.shell-session";
export const CODE_STORAGE_KEY = "quillbee.shell-code";

export type SessionStore = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export interface SessionPlace {
  /** The page's address now. */
  href: string;
  /** Replaces the page's address without a navigation (`history.replaceState`). */
  replaceAddress(href: string): void;
  store: SessionStore | null;
  fetch: typeof fetch;
}

export interface ShellSession {
  /** Whether this page holds a code or a session at all: the page belongs to the headless shell. */
  known(): boolean;
  /** The session secret as it stands, for addresses that cannot wait (previews); null before it is traded. */
  current(): string | null;
  /** The session secret once the code is traded (traded at the first call); null when the page has none. */
  ready(): Promise<string | null>;
}

function read(store: SessionStore | null, key: string): string | null {
  try {
    return store?.getItem(key) || null;
  } catch {
    return null;
  }
}

// Storage failures (blocked storage) only lose the memory across reloads, never the value in hand.
function write(store: SessionStore | null, key: string, value: string | null): void {
  try {
    if (value === null) store?.removeItem(key);
    else store?.setItem(key, value);
  } catch {
    // kept in memory alone
  }
}

/** Takes the code out of the page's address at once (before anything else can read or send it). */
export function createShellSession(place: SessionPlace): ShellSession {
  const url = new URL(place.href);
  let code = url.searchParams.get(CODE_PARAM);
  if (code) {
    url.searchParams.delete(CODE_PARAM);
    place.replaceAddress(url.pathname + url.search + url.hash);
    write(place.store, CODE_STORAGE_KEY, code);
  } else {
    // A reload while an earlier code was being traded tries it again.
    code = read(place.store, CODE_STORAGE_KEY);
  }
  let session = read(place.store, SESSION_STORAGE_KEY);
  let trading: Promise<string | null> | null = null;

  async function trade(pending: string): Promise<string | null> {
    const response = await place.fetch(SESSION_PATH, { method: "POST", headers: { [CODE_HEADER]: pending } });
    code = null;
    write(place.store, CODE_STORAGE_KEY, null);
    if (response.ok) {
      const body = (await response.json()) as { session?: unknown };
      if (typeof body.session === "string" && body.session !== "") {
        session = body.session;
        write(place.store, SESSION_STORAGE_KEY, session);
        return session;
      }
    }
    // A spent code beside a session of this tab's (a reload, the address pasted again) changes nothing.
    if (session) return session;
    throw failureText(response.ok ? "" : await response.text(), response);
  }

  return {
    known: () => code !== null || session !== null,
    current: () => session,
    ready() {
      if (!code) return Promise.resolve(session);
      trading ??= trade(code).finally(() => {
        trading = null;
      });
      return trading;
    },
  };
}

let pageSession: ShellSession | null = null;

function tabStorage(): SessionStore | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

/** This page's session, made (and the code taken from the address) at the first call. */
export function shellSession(): ShellSession {
  pageSession ??= createShellSession({
    href: location.href,
    replaceAddress: (href) => history.replaceState(history.state, "", href),
    store: tabStorage(),
    fetch: (input, init) => fetch(input, init),
  });
  return pageSession;
}
