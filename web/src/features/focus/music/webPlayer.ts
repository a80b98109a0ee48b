// The web edition's player: the Spotify Web API's player endpoints, called from the page with the
// access token the account hands out. Errors come back as the panel's texts or as a
// `SpotifyPlayerError` whose reason switches the panel into its preview mode.
import { accessToken, forgetToken, SPOTIFY_API } from "../../../cloud";
import {
  NOT_A_SPOTIFY_LINK,
  parseSpotifyLink,
  playBody,
  SPOTIFY_TEXTS,
  SPOTIFY_WEB_PLAYER,
  SpotifyPlayerError,
  spotifyErrorFor,
  statusFromPlayerReply,
  volumeParam,
} from "../../../engines/music";
import type { PlayerStatus } from "../../../platform";
import type { PlayerAction, PlayerSource } from "./playerSource";

/** The player needs a moment after a command before its state reads back changed. */
export const SETTLE_MS = 450;

export interface WebPlayerDeps {
  fetch?: typeof fetch;
  token?: () => Promise<string>;
  forget?: () => void;
  online?: () => boolean;
  api?: string;
  wait?: (ms: number) => Promise<void>;
  openWindow?: (url: string) => void;
  /** The in-browser player's device id; rejects when it cannot start. */
  browserDevice?: () => Promise<string>;
}

export interface ApiReply {
  status: number;
  body: unknown;
}

export function createWebPlayer(deps: WebPlayerDeps = {}) {
  const fetcher = deps.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));
  const token = deps.token ?? (() => accessToken("spotify"));
  const forget = deps.forget ?? (() => forgetToken("spotify"));
  const online = deps.online ?? (() => navigator.onLine);
  const api = (deps.api ?? SPOTIFY_API).replace(/\/+$/, "");
  const wait = deps.wait ?? ((ms: number) => new Promise<void>((done) => setTimeout(done, ms)));
  const openWindow = deps.openWindow ?? ((url: string) => void window.open(url, "_blank", "noopener,noreferrer"));
  const browserDevice = deps.browserDevice ?? (() => Promise.reject(new Error("unsupported")));

  /** One call under /v1/me/player; a stale token is dropped and the call made once more. */
  async function spotifyApi(method: string, path: string, body?: unknown): Promise<ApiReply> {
    for (let attempt = 1; ; attempt++) {
      const bearer = await token();
      const headers: Record<string, string> = { authorization: `Bearer ${bearer}` };
      if (body !== undefined) headers["content-type"] = "application/json";
      let response: Response;
      try {
        response = await fetcher(`${api}/v1/me/player${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      } catch {
        throw new Error(online() ? SPOTIFY_TEXTS.unreachable : SPOTIFY_TEXTS.offline);
      }
      const text = response.status === 204 ? "" : await response.text().catch(() => "");
      let parsed: unknown = null;
      if (text !== "") {
        try {
          parsed = JSON.parse(text);
        } catch {
          parsed = null;
        }
      }
      const verdict = spotifyErrorFor(response.status, parsed, attempt);
      if (verdict.kind === "ok") return { status: response.status, body: parsed };
      if (verdict.kind === "fail") throw verdict.error;
      forget();
    }
  }

  async function status(): Promise<PlayerStatus> {
    const reply = await spotifyApi("GET", "?additional_types=episode");
    return statusFromPlayerReply(reply.status, reply.body);
  }

  /** A device to play on when none is active: this browser's player, else the first one allowed. */
  async function fallbackDevice(noDevice: SpotifyPlayerError): Promise<string> {
    try {
      return await browserDevice();
    } catch (e) {
      if (e instanceof SpotifyPlayerError && e.reason !== "no-device") throw e;
    }
    const reply = await spotifyApi("GET", "/devices");
    const devices = ((reply.body as { devices?: { id?: string | null; is_restricted?: boolean }[] } | null)?.devices ?? []).filter(
      (d) => d.id && !d.is_restricted,
    );
    if (devices.length === 0) throw noDevice;
    return devices[0]?.id ?? "";
  }

  async function play(uri: string): Promise<void> {
    const body = playBody(uri);
    try {
      await spotifyApi("PUT", "/play", body);
    } catch (e) {
      if (!(e instanceof SpotifyPlayerError) || e.reason !== "no-device") throw e;
      const device = await fallbackDevice(e);
      await spotifyApi("PUT", `/play?device_id=${encodeURIComponent(device)}`, body);
    }
  }

  async function control(action: PlayerAction, value?: string | number | null): Promise<PlayerStatus> {
    switch (action) {
      case "open":
        openWindow(SPOTIFY_WEB_PLAYER);
        return status();
      case "play_uri": {
        const uri = parseSpotifyLink(String(value ?? ""));
        if (uri === null) throw new Error(NOT_A_SPOTIFY_LINK);
        await play(uri);
        break;
      }
      case "playpause": {
        const now = await status();
        await spotifyApi("PUT", now.state === "playing" ? "/pause" : "/play");
        break;
      }
      case "next":
      case "previous":
        await spotifyApi("POST", `/${action}`);
        break;
      case "volume":
        await spotifyApi("PUT", `/volume?volume_percent=${volumeParam(value)}`);
        break;
    }
    await wait(SETTLE_MS);
    return status();
  }

  return { spotifyApi, status, control };
}

export type WebPlayer = ReturnType<typeof createWebPlayer>;

/** The web edition as the panel sees it. */
export function webPlayerSource(player: WebPlayer, browser: { ensure: () => void; preload: () => void } | null): PlayerSource {
  return {
    edition: "web",
    status: () => player.status(),
    control: (action, value) => player.control(action, value),
    ensureBrowserPlayer: () => browser?.ensure(),
    preload: () => browser?.preload(),
  };
}
