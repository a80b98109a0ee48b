import { describe, expect, it } from "vitest";
import { isSdkSupportedUA, playBody, SPOTIFY_TEXTS, SpotifyPlayerError, spotifyErrorFor, statusFromPlayerReply, volumeParam } from "./playerReplies";

const err = (message: string, reason?: string) => ({ error: { status: 0, message, reason } });

describe("spotifyErrorFor", () => {
  it.each([
    ["success", 200, null, 1, "ok", null, null],
    ["204", 204, null, 1, "ok", null, null],
    ["401 first attempt retries", 401, err("The access token expired"), 1, "retry", null, null],
    ["401 second attempt: sign-in expired", 401, err("The access token expired"), 2, "fail", null, SPOTIFY_TEXTS.expired],
    ["401 about scopes: reconnect at once", 401, err("Insufficient client scope"), 1, "fail", "reconnect", SPOTIFY_TEXTS.reconnect],
    ["403 premium by reason", 403, err("Player command failed", "PREMIUM_REQUIRED"), 1, "fail", "premium", SPOTIFY_TEXTS.premium],
    ["403 premium by message", 403, err("Player command failed: Premium required"), 1, "fail", "premium", SPOTIFY_TEXTS.premium],
    ["403 permissions", 403, err("Permissions missing"), 1, "fail", "reconnect", SPOTIFY_TEXTS.reconnect],
    ["404 no active device", 404, err("Player command failed: No active device found", "NO_ACTIVE_DEVICE"), 1, "fail", "no-device", "Open Spotify on any device first."],
    ["404 otherwise", 404, err("Not found"), 1, "fail", null, "Spotify: Not found"],
    ["500 without a body", 500, null, 1, "fail", null, "Spotify error 500"],
    ["429 with a string error", 429, { error: "Too many" }, 1, "fail", null, "Spotify: Too many"],
  ])("%s", (_what, status, body, attempt, kind, reason, message) => {
    const verdict = spotifyErrorFor(status, body, attempt);
    expect(verdict.kind).toBe(kind);
    if (verdict.kind === "fail") {
      expect(verdict.error.message).toBe(message);
      expect(verdict.error instanceof SpotifyPlayerError ? verdict.error.reason : null).toBe(reason);
    }
  });
});

describe("statusFromPlayerReply", () => {
  const images = [{ url: "https://i/640" }, { url: "https://i/300" }, { url: "https://i/64" }];

  it("reads 204 and an empty body as not running", () => {
    for (const [status, body] of [[204, null], [200, undefined]] as const) {
      expect(statusFromPlayerReply(status, body)).toEqual({
        state: "not-running",
        track: "",
        artist: "",
        album: "",
        artworkUrl: "",
        durationMs: 0,
        positionS: 0,
        volume: 50,
      });
    }
  });

  it("reads a playing track with several images and artists", () => {
    const body = {
      is_playing: true,
      progress_ms: 61_500,
      device: { volume_percent: 35 },
      item: { name: "Weightless", duration_ms: 480_000, artists: [{ name: "A" }, { name: "B" }], album: { name: "Calm", images } },
    };
    expect(statusFromPlayerReply(200, body)).toEqual({
      state: "playing",
      track: "Weightless",
      artist: "A, B",
      album: "Calm",
      artworkUrl: "https://i/300",
      durationMs: 480_000,
      positionS: 61.5,
      volume: 35,
    });
  });

  it.each([
    ["a paused episode takes the show's publisher, name and single image", { is_playing: false, item: { name: "Ep 1", duration_ms: 1000, show: { name: "Show", publisher: "Pub", images: [{ url: "https://s/1" }] } } }, { state: "paused", artist: "Pub", album: "Show", artworkUrl: "https://s/1", volume: 50 }],
    ["no item is stopped", { is_playing: false, item: null, device: { volume_percent: 80 } }, { state: "stopped", track: "", volume: 80 }],
  ])("%s", (_what, body, expected) => {
    expect(statusFromPlayerReply(200, body)).toMatchObject(expected);
  });
});

describe("playBody", () => {
  it.each([
    ["spotify:track:abc", { uris: ["spotify:track:abc"] }],
    ["spotify:episode:abc", { uris: ["spotify:episode:abc"] }],
    ["spotify:playlist:abc", { context_uri: "spotify:playlist:abc" }],
    ["spotify:album:abc", { context_uri: "spotify:album:abc" }],
  ])("%s", (uri, expected) => expect(playBody(uri)).toEqual(expected));
});

describe("volumeParam", () => {
  it.each([
    [80, 80],
    [49.5, 50],
    ["33", 33],
    [-5, 0],
    [140, 100],
    ["loud", 0],
    ["", 0],
    [null, 0],
    [Number.NaN, 0],
  ])("%j → %d", (value, expected) => expect(volumeParam(value)).toBe(expected));
});

describe("isSdkSupportedUA", () => {
  it.each([
    ["Mozilla/5.0 (X11; Linux x86_64) Chrome/140", 0, true],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) Safari/605", 0, true],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) Safari/605", 5, false],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0) Safari/604", 5, false],
    ["Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/140 Mobile", 5, false],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edge/140", 10, true],
  ])("%s (%d touch points) → %s", (ua, touch, expected) => expect(isSdkSupportedUA(ua, touch)).toBe(expected));
});
