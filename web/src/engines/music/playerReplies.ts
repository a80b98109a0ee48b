// The Spotify Web API's player replies as the Music panel reads them: the error mapping, the status
// record and the request bodies. Pure; the calls themselves live with the panel.
import type { PlayerStatus } from "../../platform";
import { linkTypeOf } from "./links";

export type SpotifyErrorReason = "reconnect" | "premium" | "no-device";

/** A failure the panel answers with a mode of its own rather than an error text. */
export class SpotifyPlayerError extends Error {
  constructor(
    readonly reason: SpotifyErrorReason,
    message: string,
  ) {
    super(message);
    this.name = "SpotifyPlayerError";
  }
}

export const SPOTIFY_TEXTS = {
  reconnect: "Reconnect Spotify once to control your music from here.",
  expired: "Spotify sign-in expired. Reconnect it in Settings › Music.",
  premium: "Controlling Spotify from a website needs Spotify Premium, so music plays in Spotify’s player here instead.",
  noDevice: "Open Spotify on any device first.",
  unreachable: "Couldn’t reach Spotify.",
  offline: "You’re offline.",
} as const;

/** What to do with a reply: use it, ask again once with a fresh token, or fail. */
export type SpotifyVerdict = { kind: "ok" } | { kind: "retry" } | { kind: "fail"; error: Error };

function errorOf(body: unknown): { message: string; reason: string } {
  const error = typeof body === "object" && body !== null ? (body as { error?: unknown }).error : undefined;
  if (typeof error === "object" && error !== null) {
    const e = error as { message?: unknown; reason?: unknown };
    return { message: typeof e.message === "string" ? e.message : "", reason: typeof e.reason === "string" ? e.reason : "" };
  }
  // Some endpoints answer `{"error": "text"}` rather than an object.
  return { message: typeof error === "string" ? error : "", reason: "" };
}

/** The verdict on a reply of `attempt` (1 or 2) with its HTTP status and parsed body (or null). */
export function spotifyErrorFor(status: number, body: unknown, attempt: number): SpotifyVerdict {
  if (status < 300) return { kind: "ok" };
  const { message, reason } = errorOf(body);
  const lower = message.toLowerCase();
  const mentionsScope = lower.includes("permission") || lower.includes("scope");
  if (status === 401) {
    if (mentionsScope) return { kind: "fail", error: new SpotifyPlayerError("reconnect", SPOTIFY_TEXTS.reconnect) };
    if (attempt < 2) return { kind: "retry" };
    return { kind: "fail", error: new Error(SPOTIFY_TEXTS.expired) };
  }
  if (status === 403 && (reason === "PREMIUM_REQUIRED" || lower.includes("premium"))) {
    return { kind: "fail", error: new SpotifyPlayerError("premium", SPOTIFY_TEXTS.premium) };
  }
  if (status === 403 && mentionsScope) return { kind: "fail", error: new SpotifyPlayerError("reconnect", SPOTIFY_TEXTS.reconnect) };
  if (status === 404 && reason === "NO_ACTIVE_DEVICE") {
    return { kind: "fail", error: new SpotifyPlayerError("no-device", SPOTIFY_TEXTS.noDevice) };
  }
  return { kind: "fail", error: new Error(message ? `Spotify: ${message}` : `Spotify error ${status}`) };
}

export const NOT_RUNNING_STATUS: PlayerStatus = {
  state: "not-running",
  track: "",
  artist: "",
  album: "",
  artworkUrl: "",
  durationMs: 0,
  positionS: 0,
  volume: 50,
};

interface Named {
  name?: string;
}
interface Images {
  images?: { url?: string }[] | null;
}
interface PlayerReply {
  is_playing?: boolean;
  progress_ms?: number | null;
  device?: { volume_percent?: number | null } | null;
  item?:
    | (Named &
        Images & {
          duration_ms?: number;
          artists?: Named[];
          album?: Named & Images;
          show?: Named & Images & { publisher?: string };
        })
    | null;
}

/** The second image when there are several (the middle size), else the first. */
function artwork(...sources: (Images | undefined)[]): string {
  for (const source of sources) {
    const images = source?.images ?? [];
    if (images.length > 0) return (images.length > 1 ? images[1] : images[0])?.url ?? "";
  }
  return "";
}

/** The `PlayerStatus` of a reply of GET /v1/me/player (204 and an empty body: not running). */
export function statusFromPlayerReply(status: number, body: unknown): PlayerStatus {
  if (status === 204 || body === null || body === undefined || typeof body !== "object") return { ...NOT_RUNNING_STATUS };
  const reply = body as PlayerReply;
  const item = reply.item ?? null;
  const volume = reply.device?.volume_percent;
  const base = { ...NOT_RUNNING_STATUS, volume: typeof volume === "number" ? volume : 50 };
  if (!item) return { ...base, state: "stopped" };
  const artists = (item.artists ?? []).map((a) => a.name ?? "").filter((n) => n !== "");
  return {
    state: reply.is_playing ? "playing" : "paused",
    track: item.name ?? "",
    artist: artists.length > 0 ? artists.join(", ") : (item.show?.publisher ?? ""),
    album: item.album?.name ?? item.show?.name ?? "",
    artworkUrl: artwork(item.album, item.show, item),
    durationMs: item.duration_ms ?? 0,
    positionS: (reply.progress_ms ?? 0) / 1000,
    volume: base.volume,
  };
}

/** The body of PUT /play: a track or episode plays as a list of one, anything else as a context. */
export function playBody(uri: string): { uris: string[] } | { context_uri: string } {
  const type = linkTypeOf(uri);
  return type === "track" || type === "episode" ? { uris: [uri] } : { context_uri: uri };
}

/** The volume_percent of PUT /volume: rounded and held to 0-100; 0 for anything not a number. */
export function volumeParam(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : Number.NaN;
  if (Number.isNaN(n)) return 0;
  return Math.max(0, Math.min(100, Math.round(n)));
}

/**
 * Whether the in-browser player can run: desktop browsers only. An iPad that asks for the desktop
 * site reports "Macintosh", so a Mac agent with more than one touch point counts as a tablet.
 */
export function isSdkSupportedUA(userAgent: string, maxTouchPoints = 0): boolean {
  if (/iPhone|iPad|iPod|Android/i.test(userAgent)) return false;
  return !(userAgent.includes("Macintosh") && maxTouchPoints > 1);
}
