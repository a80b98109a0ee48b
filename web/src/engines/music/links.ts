// Spotify links as the student pastes them, the saved-links list and the embedded player's address.
// Pure: hosts are configured once here, nothing else is read.

/** The public web player; its links are what the Share menu copies. */
export const SPOTIFY_WEB_PLAYER: string =
  (import.meta.env?.VITE_QUILLBEE_SPOTIFY_WEB as string | undefined) ?? "https://open.spotify.com";
/** The host of the embeddable player page (the same host as the web player today). */
export const SPOTIFY_EMBED_HOST: string =
  (import.meta.env?.VITE_QUILLBEE_SPOTIFY_EMBED as string | undefined) ?? "https://open.spotify.com";

export const NOT_A_SPOTIFY_LINK = "That doesn’t look like a Spotify link.";

export const LINK_TYPES = ["playlist", "album", "track", "episode", "show", "artist"] as const;
export type LinkType = (typeof LINK_TYPES)[number];

export interface SavedLink {
  name: string;
  uri: string;
}

/** Saved links kept in the `music` section, newest last. */
export const MAX_SAVED_LINKS = 6;

export const DEFAULT_PLAYLISTS: readonly SavedLink[] = [
  { name: "Deep Focus", uri: "spotify:playlist:37i9dQZF1DWZeKCadgRdKQ" },
  { name: "Lo-Fi Beats", uri: "spotify:playlist:37i9dQZF1DWWQRwui0ExPn" },
  { name: "Peaceful Piano", uri: "spotify:playlist:37i9dQZF1DX4sWSpwq3LiO" },
  { name: "Brain Food", uri: "spotify:playlist:37i9dQZF1DWXLeA8Omikj7" },
];

const ID = /^[A-Za-z0-9]+$/;
const isType = (t: string): t is LinkType => (LINK_TYPES as readonly string[]).includes(t);

/** "spotify:{type}:{id}" for a Spotify URI (kept as it is, trimmed) or web-player link; else null. */
export function parseSpotifyLink(text: string, webPlayer: string = SPOTIFY_WEB_PLAYER): string | null {
  const trimmed = text.trim();
  const uri = /^spotify:([a-z]+):([^:]*)$/.exec(trimmed);
  if (uri) return isType(uri[1] ?? "") && ID.test(uri[2] ?? "") ? trimmed : null;
  let url: URL;
  let home: URL;
  try {
    url = new URL(trimmed);
    home = new URL(webPlayer);
  } catch {
    return null;
  }
  if (url.protocol !== "https:" || url.host !== home.host) return null;
  const parts = url.pathname.split("/").filter((p) => p !== "");
  if (parts.length === 3 && parts[0]?.startsWith("intl-")) parts.shift();
  const [type = "", id = "", ...more] = parts;
  if (more.length > 0) return null;
  return isType(type) && ID.test(id) ? `spotify:${type}:${id}` : null;
}

/** The URI of a link, or the refusal every caller shows. */
export function requireSpotifyLink(text: string): string {
  const uri = parseSpotifyLink(text);
  if (uri === null) throw new Error(NOT_A_SPOTIFY_LINK);
  return uri;
}

/** The embedded player's page for a link or URI that parses, else null. */
export function embedUrl(link: string, host: string = SPOTIFY_EMBED_HOST): string | null {
  const uri = parseSpotifyLink(link);
  if (uri === null) return null;
  const [, type, id] = uri.split(":");
  return `${host.replace(/\/+$/, "")}/embed/${type}/${id}?utm_source=quillbee&theme=0`;
}

/** The kind a playlist-or-album URI names; "track" and "episode" play as a list of one. */
export function linkTypeOf(uri: string): LinkType | null {
  const type = uri.split(":")[1] ?? "";
  return isType(type) ? type : null;
}

/**
 * The saved links after pasting `text` (trimmed, kept as typed): unchanged when a saved link has
 * the same text, else appended under a made-up name with only the newest six kept.
 */
export function savePastedLink(saved: readonly SavedLink[], text: string): SavedLink[] {
  const link = text.trim();
  if (link === "" || saved.some((s) => s.uri === link)) return [...saved];
  const album = link.includes("/album/") || link.includes(":album:");
  const name = album ? "My album" : `My playlist ${saved.length + 1}`;
  return [...saved, { name, uri: link }].slice(-MAX_SAVED_LINKS);
}

/** The saved links of the `music` section, with anything malformed left out. */
export function savedLinks(value: unknown): SavedLink[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (v): v is SavedLink => typeof v === "object" && v !== null && typeof (v as SavedLink).name === "string" && typeof (v as SavedLink).uri === "string",
  );
}
