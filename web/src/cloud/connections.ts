// The connections that run through the account: provider tokens issued by the backend (cached in
// memory), connecting with the provider's consent (PKCE in the web edition; the browser and a
// status poll on the desktop), the OAuth return, disconnecting, playlists and AI requests.

import { invalidate, useQuery, type QueryState } from "../data";
import { aiStatusFrom, type AiStatus } from "../engines/assistant";
import { bytesToBase64 } from "../lib/base64";
import { isDesktopShell, native } from "../platform";
import { NO_SITE_TEXT, requireSiteAddress, siteAddress } from "./client";
import { callServer, NO_SESSION_TEXT, ServerError } from "./server";

export type Provider = "google" | "spotify";

export const PROVIDER_LABELS: Record<Provider, string> = { google: "Google Calendar", spotify: "Spotify" };

export interface ProviderStatus {
  available: boolean;
  connected: boolean;
  since: string | null;
  label: string | null;
}

export interface ConnectionsStatus {
  google: ProviderStatus;
  spotify: ProviderStatus;
  ai?: { available: boolean; used: number; limit: number };
}

export const CONNECTIONS_KEY = "connections";
export const PLAYLISTS_KEY = "spotify-playlists";
export const PENDING_KEY = "quillbee.oauth";
/** The one preview address, besides the website, whose own origin is a valid OAuth return. */
export const PREVIEW_ORIGIN: string = (import.meta.env?.VITE_QUILLBEE_PREVIEW_ORIGIN as string | undefined) ?? "";
export const POLL_MS = 3000;
export const POLL_LIMIT_MS = 180_000;

/** Connection status for screens; any failure gives no data. */
export function useConnections(): QueryState<ConnectionsStatus | null> {
  return useQuery([CONNECTIONS_KEY], () => callServer<ConnectionsStatus>("status").catch(() => null));
}

/**
 * The day's AI allowance from "status", for screens that read it under the "connections" key; null
 * when the backend cannot be asked (signed out, offline, no backend in this build).
 */
export function readAiStatus(): Promise<AiStatus | null> {
  return callServer<unknown>("status").then(aiStatusFrom, () => null);
}

const tokens = new Map<Provider, { token: string; until: number }>();
/** Counts the account changes: a token asked for under an earlier account is never handed out. */
let accountEpoch = 0;

export function forgetToken(provider: Provider): void {
  tokens.delete(provider);
}

/**
 * Forgets every provider token, at sign-out and whenever the account changes: tokens belong to the
 * account that was signed in when they were issued, and one left in the cache would reach the next
 * student's data (their deadlines mirrored into the previous student's calendar).
 */
export function forgetProviderTokens(): void {
  tokens.clear();
  accountEpoch += 1;
}

/** Changes whenever the provider tokens are forgotten for a change of account. */
export function providerTokenEpoch(): number {
  return accountEpoch;
}

export function reconnectText(provider: Provider): string {
  return `${PROVIDER_LABELS[provider]} needs to be reconnected (Settings › Account & sync).`;
}

export async function accessToken(provider: Provider, now: () => number = Date.now): Promise<string> {
  const cached = tokens.get(provider);
  if (cached && now() < cached.until) return cached.token;
  const epoch = accountEpoch;
  try {
    const reply = await callServer<{ accessToken: string; expiresIn: number }>("token", { provider });
    if (epoch !== accountEpoch) throw new ServerError(401, NO_SESSION_TEXT);
    tokens.set(provider, { token: reply.accessToken, until: now() + (Number(reply.expiresIn) - 60) * 1000 });
    return reply.accessToken;
  } catch (e) {
    if (e instanceof ServerError && (e.status === 404 || e.status === 409)) {
      invalidate(CONNECTIONS_KEY);
      throw new ServerError(e.status, reconnectText(provider));
    }
    throw e;
  }
}

/** Where the provider returns the browser: this page's origin when it is the website (or the preview), else the website. */
export function oauthRedirect(origin: string = location.origin, desktop: boolean = isDesktopShell(), site: string | null = siteAddress()): string {
  const own = !desktop && ((site !== null && origin === originOf(site)) || (PREVIEW_ORIGIN !== "" && origin === PREVIEW_ORIGIN));
  const base = own ? origin : site;
  if (base === null) throw new Error(NO_SITE_TEXT);
  return `${base.replace(/\/+$/, "")}/oauth/callback`;
}

function originOf(address: string): string {
  try {
    return new URL(address).origin;
  } catch {
    return address;
  }
}

function base64url(bytes: Uint8Array): string {
  let text = "";
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

const randomBase64url = (n: number) => base64url(crypto.getRandomValues(new Uint8Array(n)));

export async function pkceChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return base64url(new Uint8Array(digest));
}

interface PendingSignIn {
  p: Provider;
  verifier: string;
  state: string;
  fromApp: boolean;
}

async function readStatus(): Promise<ConnectionsStatus | null> {
  try {
    return await callServer<ConnectionsStatus>("status");
  } catch {
    return null;
  }
}

const wait = (ms: number) => new Promise((done) => setTimeout(done, ms));

export interface ConnectOptions {
  desktop?: boolean;
  now?: () => number;
  navigate?: (url: string) => void;
  session?: Pick<Storage, "setItem">;
  href?: string;
}

export async function connect(provider: Provider, options: ConnectOptions = {}): Promise<boolean> {
  const desktop = options.desktop ?? isDesktopShell();
  if (desktop) {
    const now = options.now ?? Date.now;
    const site = requireSiteAddress();
    const before = (await readStatus())?.[provider] ?? null;
    await native.openUrl(`${site}/app?connect=${provider}&from=app`);
    const start = now();
    while (now() - start < POLL_LIMIT_MS) {
      await wait(POLL_MS);
      const current = (await readStatus())?.[provider];
      if (current?.connected && (!before?.connected || current.since !== before.since)) {
        invalidate(CONNECTIONS_KEY, PLAYLISTS_KEY);
        return true;
      }
    }
    return false;
  }
  const verifier = randomBase64url(48);
  const state = `${provider}.${randomBase64url(16)}`;
  const codeChallenge = await pkceChallenge(verifier);
  const reply = await callServer<{ url: string }>("oauth.start", {
    provider,
    redirectUri: oauthRedirect(),
    codeChallenge,
    state,
  });
  const fromApp = new URL(options.href ?? location.href).searchParams.get("from") === "app";
  const record: PendingSignIn = { p: provider, verifier, state, fromApp };
  (options.session ?? sessionStorage).setItem(PENDING_KEY, JSON.stringify(record));
  (options.navigate ?? ((url: string) => location.assign(url)))(reply.url);
  return false;
}

export interface ConnectResult {
  provider: Provider;
  ok: boolean;
  message?: string;
  fromApp: boolean;
}

export const STATE_MISMATCH_TEXT = "That sign-in link didn’t match. Try connecting again.";

export async function finishConnect(
  location_: Pick<Location, "pathname" | "search"> = location,
  session: Pick<Storage, "getItem" | "removeItem"> = sessionStorage,
  replace: (path: string) => void = (path) => history.replaceState(null, "", path),
): Promise<ConnectResult | null> {
  if (location_.pathname !== "/oauth/callback") return null;
  const query = new URLSearchParams(location_.search);
  let record: PendingSignIn | null;
  try {
    record = JSON.parse(session.getItem(PENDING_KEY) ?? "null") as PendingSignIn | null;
  } catch {
    record = null;
  }
  session.removeItem(PENDING_KEY);
  replace("/app");
  if (!record) return null;
  const provider = record.p;
  const fromApp = record.fromApp;
  if (query.get("state") !== record.state) return { provider, ok: false, message: STATE_MISMATCH_TEXT, fromApp };
  const error = query.get("error");
  if (error) {
    return { provider, ok: false, message: error === "access_denied" ? "Connection cancelled." : `Sign-in failed (${error}).`, fromApp };
  }
  try {
    await callServer("oauth.finish", { provider, code: query.get("code"), codeVerifier: record.verifier, redirectUri: oauthRedirect() });
  } catch (e) {
    return { provider, ok: false, message: e instanceof Error ? e.message : String(e), fromApp };
  }
  forgetToken(provider);
  invalidate(CONNECTIONS_KEY, PLAYLISTS_KEY);
  return { provider, ok: true, fromApp };
}

export async function disconnect(provider: Provider): Promise<void> {
  await callServer("disconnect", { provider });
  forgetToken(provider);
  invalidate(CONNECTIONS_KEY, PLAYLISTS_KEY);
}

export interface Playlist {
  uri: string;
  name: string;
  imageUrl: string | null;
  tracks: number;
  owner: string;
}

export const SPOTIFY_API: string = (import.meta.env?.VITE_QUILLBEE_SPOTIFY_API as string | undefined) ?? "https://api.spotify.com";

interface SpotifyItem {
  uri?: string;
  name?: string;
  images?: { url?: string }[] | null;
  tracks?: { total?: number };
  items?: { total?: number };
  owner?: { display_name?: string | null };
}

export async function spotifyPlaylists(fetcher: typeof fetch = fetch): Promise<Playlist[]> {
  const out: Playlist[] = [];
  let next: string | null = `${SPOTIFY_API}/v1/me/playlists?limit=50`;
  for (let page = 0; page < 10 && next; page += 1) {
    const token = await accessToken("spotify");
    const response: Response = await fetcher(next, { headers: { authorization: `Bearer ${token}` } });
    if (response.status === 401) forgetToken("spotify");
    if (!response.ok) {
      throw new Error(
        response.status === 403
          ? "Spotify hasn’t approved this account for Quillbee yet (the app owner needs to add you in the Spotify dashboard)."
          : `Spotify error ${response.status}`,
      );
    }
    const body = (await response.json()) as { items?: (SpotifyItem | null)[]; next?: string | null };
    for (const item of body.items ?? []) {
      if (!item) continue;
      const images = item.images ?? [];
      out.push({
        uri: item.uri ?? "",
        name: item.name ?? "",
        imageUrl: images[images.length - 1]?.url ?? images[0]?.url ?? null,
        tracks: item.tracks?.total ?? item.items?.total ?? 0,
        owner: item.owner?.display_name ?? "",
      });
    }
    // The token goes to the Web API alone: a page that names any other address ends the list.
    next = body.next && isSpotifyApiAddress(body.next) ? body.next : null;
  }
  return out;
}

/** Whether `address` is on the configured Web API: its origin, under its path. */
function isSpotifyApiAddress(address: string, api: string = SPOTIFY_API): boolean {
  try {
    const base = new URL(api);
    const url = new URL(address);
    return url.origin === base.origin && `${url.pathname}/`.startsWith(`${base.pathname.replace(/\/+$/, "")}/`);
  } catch {
    return false;
  }
}

export interface AiReply {
  text: string;
  inputTokens: number;
  outputTokens: number;
  model: string;
}

export async function aiGenerate(request: Record<string, unknown>, pdf?: Uint8Array | null): Promise<AiReply> {
  const reply = await callServer<AiReply>("ai.generate", { request, pdfBase64: pdf ? bytesToBase64(pdf) : undefined });
  invalidate(CONNECTIONS_KEY);
  return reply;
}
