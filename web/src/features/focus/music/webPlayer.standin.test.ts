// @vitest-environment node
/// <reference types="node" />
// The web edition's player against the Spotify Web API stand-in on a loopback port: real requests,
// Spotify's answers and its failures.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createSpotifyWebService } from "../../../../../standin/services/spotifyWeb.mjs";
import { SPOTIFY_TEXTS, SpotifyPlayerError } from "../../../engines/music";
import { createWebPlayer, type WebPlayerDeps } from "./webPlayer";

let issued = 0;
let valid = new Set<string>();
const spotify = createSpotifyWebService({ acceptToken: (t) => valid.has(t) });
let server: Server;
let api = "";

beforeAll(async () => {
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      void spotify.handle(req, res, new URL(req.url ?? "/", "http://127.0.0.1"), Buffer.concat(chunks)).then((handled) => {
        if (!handled) res.writeHead(404).end();
      });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  api = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

let cached: string | null;
let forgotten: number;
beforeEach(() => {
  spotify.reset();
  valid = new Set();
  cached = null;
  forgotten = 0;
});

function player(over: Partial<WebPlayerDeps> = {}) {
  return createWebPlayer({
    api,
    token: async () => {
      if (!cached) {
        cached = `tok-${++issued}`;
        valid.add(cached);
      }
      return cached;
    },
    forget: () => {
      forgotten += 1;
      cached = null;
    },
    online: () => true,
    wait: async () => {},
    openWindow: () => {},
    ...over,
  });
}

const routes = () => spotify.log.map((e) => `${e.route} ${e.status}${e.query}`);

describe("web player against the Spotify stand-in", () => {
  it("reads nothing active as not running, then plays a playlist on the first allowed device", async () => {
    const p = player();
    expect((await p.status()).state).toBe("not-running");
    const status = await p.control("play_uri", "https://open.spotify.com/intl-de/playlist/37i9dQZF1DWZeKCadgRdKQ?si=x");
    expect(status).toMatchObject({ state: "playing", track: "Weightless Hours", artist: "Lumen Field", album: "Deep Focus", volume: 50 });
    expect(status.artworkUrl).toBe("https://i.standin.example/deepfocus1/300");
    expect(routes()).toEqual([
      "player.get 204?additional_types=episode",
      "player.play 404",
      "player.devices 200",
      "player.play 204?device_id=desk-1",
      "player.get 200?additional_types=episode",
    ]);
    expect(spotify.log[3]!.body).toEqual({ context_uri: "spotify:playlist:37i9dQZF1DWZeKCadgRdKQ" });
  });

  it("pauses what plays, skips and sets the volume", async () => {
    spotify.setState({ activeDevice: "desk-1" });
    const p = player();
    await p.control("play_uri", "spotify:playlist:37i9dQZF1DWZeKCadgRdKQ");
    expect((await p.control("playpause")).state).toBe("paused");
    expect((await p.control("playpause")).state).toBe("playing");
    expect((await p.control("next")).track).toBe("Quiet Rooms");
    expect((await p.control("volume", "80.4")).volume).toBe(80);
    expect(spotify.log.filter((e) => e.route === "player.volume").map((e) => e.query)).toEqual(["?volume_percent=80"]);
  });

  it("asks once more with a fresh token after a 401, and gives up after a second", async () => {
    spotify.setState({ activeDevice: "desk-1" });
    spotify.faults.add("player.get", "unauthorized");
    expect((await player().status()).state).toBe("stopped");
    expect(forgotten).toBe(1);
    spotify.faults.add("player.get", "unauthorized", 2);
    await expect(player().status()).rejects.toThrow(SPOTIFY_TEXTS.expired);
  });

  it.each([
    ["premium", "player.play", "premium", "premium"],
    ["scope", "player.play", "scope", "reconnect"],
    ["forbidden", "player.next", "forbidden", "reconnect"],
  ] as const)("%s turns into the %s reason", async (_what, route, fault, reason) => {
    spotify.setState({ activeDevice: "desk-1" });
    spotify.faults.add(route, fault);
    const p = player();
    const action = route === "player.play" ? p.control("play_uri", "spotify:album:abc123") : p.control("next");
    const error = await action.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SpotifyPlayerError);
    expect((error as SpotifyPlayerError).reason).toBe(reason);
  });

  it("without Premium the first play answers premium", async () => {
    spotify.setState({ premium: false, activeDevice: "desk-1" });
    const error = await player().control("play_uri", "spotify:playlist:37i9dQZF1DWWQRwui0ExPn").catch((e: unknown) => e);
    expect((error as SpotifyPlayerError).reason).toBe("premium");
  });

  it("with no device anywhere passes no-device on; the in-browser player's device is tried first", async () => {
    spotify.setState({ devices: [{ id: "tv-1", name: "TV", type: "TV", is_restricted: true }] });
    const error = await player().control("play_uri", "spotify:track:abc").catch((e: unknown) => e);
    expect((error as SpotifyPlayerError).reason).toBe("no-device");

    spotify.reset();
    spotify.setState({ devices: [{ id: "browser-9", name: "Quillbee (this browser)", type: "Computer", is_restricted: false }] });
    const status = await player({ browserDevice: async () => "browser-9" }).control("play_uri", "spotify:track:abc");
    expect(status.state).toBe("playing");
    expect(routes()).not.toContain("player.devices 200");
    expect(spotify.log.find((e) => e.query === "?device_id=browser-9")!.body).toEqual({ uris: ["spotify:track:abc"] });
  });

  it("refuses a link that is not Spotify's before calling anything, and reports an unreachable host", async () => {
    await expect(player().control("play_uri", "https://example.com/playlist/1")).rejects.toThrow("That doesn’t look like a Spotify link.");
    expect(spotify.log).toEqual([]);
    const offline = player({ api: "http://127.0.0.1:9", online: () => false });
    await expect(offline.status()).rejects.toThrow("You’re offline.");
  });
});
