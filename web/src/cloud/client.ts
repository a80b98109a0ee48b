// The one backend client of the page. Its address and publishable key are settings, never built in:
// the build variables VITE_QUILLBEE_BACKEND_URL and VITE_QUILLBEE_BACKEND_KEY, or, for a developer
// pointing a build at a local stand-in, the local-storage record "quillbee.backend" {url, key, site}.
// Without either the build has no backend client and the account is unavailable. The website's
// address is likewise one setting, VITE_QUILLBEE_SITE (or the record's "site"), with none built in.
//
// The client library is large and most desktop sessions never sign in: it is loaded on first use, so
// the window's first screens do not carry it.

import type { SupabaseClient, SupportedStorage } from "@supabase/supabase-js";
import { safeLocalStorage } from "../lib/browserStorage";
import { isDesktopShell } from "../platform";
import { desktopSessionStorage } from "./desktopSession";

export interface BackendConfig {
  url: string;
  key: string;
}

export const AUTH_STORAGE_KEY = "quillbee-auth";
export const BACKEND_OVERRIDE_KEY = "quillbee.backend";

/** The build setting that names the product website. */
export const SITE_SETTING = "VITE_QUILLBEE_SITE";
export const NO_SITE_TEXT = "This copy of Quillbee was built without the website’s address, so this isn’t available.";

const builtSite = (): string => (import.meta.env?.VITE_QUILLBEE_SITE as string | undefined) ?? "";

/**
 * The product website's address (a build setting): where the desktop edition sends the browser and
 * where the providers return it. Null when the build names none: the features that need it say so.
 */
export function siteAddress(storage: Pick<Storage, "getItem"> | null = safeLocalStorage(), built: string = builtSite()): string | null {
  try {
    const raw = storage?.getItem(BACKEND_OVERRIDE_KEY);
    const site = raw ? (JSON.parse(raw) as { site?: unknown }).site : undefined;
    if (usableUrl(site)) return site.replace(/\/+$/, "");
  } catch {
    // no usable override
  }
  return usableUrl(built) ? built.replace(/\/+$/, "") : null;
}

/** The website's address, or a failure that says the build has none. */
export function requireSiteAddress(): string {
  const site = siteAddress();
  if (site === null) throw new Error(NO_SITE_TEXT);
  return site;
}

function usableUrl(url: unknown): url is string {
  if (typeof url !== "string") return false;
  try {
    const u = new URL(url);
    return u.protocol === "https:" || (u.protocol === "http:" && ["127.0.0.1", "localhost", "[::1]"].includes(u.hostname));
  } catch {
    return false;
  }
}

export function backendConfig(storage: Pick<Storage, "getItem"> | null = safeLocalStorage()): BackendConfig | null {
  try {
    const raw = storage?.getItem(BACKEND_OVERRIDE_KEY);
    if (raw) {
      const parsed = JSON.parse(raw) as Partial<BackendConfig>;
      if (usableUrl(parsed.url) && typeof parsed.key === "string" && parsed.key) {
        return { url: parsed.url.replace(/\/+$/, ""), key: parsed.key };
      }
    }
  } catch {
    // a broken record is no override
  }
  const url = import.meta.env?.VITE_QUILLBEE_BACKEND_URL as string | undefined;
  const key = import.meta.env?.VITE_QUILLBEE_BACKEND_KEY as string | undefined;
  return usableUrl(url) && key ? { url: url.replace(/\/+$/, ""), key } : null;
}

/**
 * The client library's realtime part wants a WebSocket at construction on runtimes without one
 * (Node 20). Nothing here uses realtime, so it gets a transport that refuses to connect.
 */
class NoRealtimeTransport {
  constructor() {
    throw new Error("Realtime is not used by Quillbee");
  }
}

/**
 * Every answer of the backend is the account's own (its row, its database versions, its files, its
 * session): none may stay in the browser's HTTP cache, where it outlives a sign-out and anyone with
 * the browser profile could read it.
 */
export const uncachedFetch: typeof fetch = (input, init) => fetch(input, { ...init, cache: "no-store" });

let desktopStorage: SupportedStorage | undefined;

/**
 * Where the client keeps its session: the keyring through the native side on the desktop (see
 * desktopSession), the page's local storage in the web edition. The desktop's is one per page: a
 * sign-out reads the session from where the client keeps it.
 */
export function sessionStorageForEdition(desktop: boolean = isDesktopShell()): SupportedStorage | null {
  if (!desktop) return safeLocalStorage();
  desktopStorage ??= desktopSessionStorage({ sessionKey: AUTH_STORAGE_KEY });
  return desktopStorage;
}

export async function createBackendClient(
  config: BackendConfig,
  storage: SupportedStorage | null = sessionStorageForEdition(),
): Promise<SupabaseClient> {
  const { createClient } = await import("@supabase/supabase-js");
  return createClient(config.url, config.key, {
    auth: {
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: true,
      flowType: "implicit",
      storageKey: AUTH_STORAGE_KEY,
      ...(storage ? { storage } : {}),
    },
    global: { fetch: uncachedFetch },
    realtime: { transport: NoRealtimeTransport as unknown as typeof WebSocket },
  });
}

/**
 * The page's address as it was when its first script ran. The client library takes an e-mail link's
 * tokens out of the address as it starts, and the screens that need the link (the sign-in gate, for
 * a recovery or invite link) may load after that: they read it from here.
 */
export const ADDRESS_AT_START: { hash: string; search: string } | null =
  typeof location === "undefined" ? null : { hash: location.hash, search: location.search };

let client: Promise<SupabaseClient | null> | undefined;

/** Whether this build (or the developer's override) names a backend; answers without loading the library. */
export function hasBackend(): boolean {
  return backendConfig() !== null;
}

/** The page's backend client, created on first use; null when this build has none. */
export function loadBackendClient(): Promise<SupabaseClient | null> {
  if (client === undefined) {
    const config = backendConfig();
    const loading = config ? createBackendClient(config) : Promise.resolve(null);
    // A library that could not be fetched (offline before it was cached) is tried again next time.
    loading.catch(() => {
      if (client === loading) client = undefined;
    });
    client = loading;
  }
  return client;
}

/** Only for tests: installs a client (or none), or forgets it with undefined. */
export function setBackendClient(next: SupabaseClient | null | undefined): void {
  client = next === undefined ? undefined : Promise.resolve(next);
}
