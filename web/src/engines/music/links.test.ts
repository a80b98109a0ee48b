import { describe, expect, it } from "vitest";
import { embedUrl, NOT_A_SPOTIFY_LINK, parseSpotifyLink, requireSpotifyLink, savePastedLink, type SavedLink } from "./links";

const ID = "37i9dQZF1DWZeKCadgRdKQ";

describe("parseSpotifyLink", () => {
  it.each([
    // URIs come back as they are, trimmed
    [`spotify:playlist:${ID}`, `spotify:playlist:${ID}`],
    [`  spotify:track:${ID}\n`, `spotify:track:${ID}`],
    [`spotify:episode:${ID}`, `spotify:episode:${ID}`],
    // web-player links become URIs, with or without a locale segment and a query
    [`https://open.spotify.com/playlist/${ID}`, `spotify:playlist:${ID}`],
    [`https://open.spotify.com/intl-de/album/${ID}?si=abc123`, `spotify:album:${ID}`],
    [`https://open.spotify.com/show/${ID}/`, `spotify:show:${ID}`],
    // refused
    [`spotify:user:${ID}`, null],
    [`spotify:playlist:`, null],
    [`spotify:playlist:${ID}:extra`, null],
    [`spotify:playlist:abc-def`, null],
    [`https://evil.example/playlist/${ID}`, null],
    [`http://open.spotify.com/playlist/${ID}`, null],
    [`https://open.spotify.com.evil.example/playlist/${ID}`, null],
    [`https://open.spotify.com/de/playlist/${ID}`, null],
    [`https://open.spotify.com/playlist`, null],
    ["Deep Focus", null],
    ["", null],
  ])("%j → %j", (text, expected) => {
    expect(parseSpotifyLink(text)).toBe(expected);
  });

  it("refuses a foreign link with the sentence the panel shows", () => {
    expect(() => requireSpotifyLink("https://music.example.com/playlist/1")).toThrow(NOT_A_SPOTIFY_LINK);
    expect(NOT_A_SPOTIFY_LINK).toBe("That doesn’t look like a Spotify link.");
  });
});

describe("embedUrl", () => {
  it.each([
    [`spotify:playlist:${ID}`, `https://open.spotify.com/embed/playlist/${ID}?utm_source=quillbee&theme=0`],
    [`https://open.spotify.com/intl-fr/track/${ID}`, `https://open.spotify.com/embed/track/${ID}?utm_source=quillbee&theme=0`],
    ["not a link", null],
  ])("%s", (link, expected) => expect(embedUrl(link)).toBe(expected));
});

describe("savePastedLink", () => {
  const six: SavedLink[] = Array.from({ length: 6 }, (_, i) => ({ name: `My playlist ${i + 1}`, uri: `spotify:playlist:p${i + 1}` }));

  it.each([
    ["names a playlist by its place", [], ` spotify:playlist:${ID} `, [{ name: "My playlist 1", uri: `spotify:playlist:${ID}` }]],
    ["names an album link", six.slice(0, 2), `https://open.spotify.com/album/${ID}`, [...six.slice(0, 2), { name: "My album", uri: `https://open.spotify.com/album/${ID}` }]],
    ["names an album URI", [], `spotify:album:${ID}`, [{ name: "My album", uri: `spotify:album:${ID}` }]],
    ["keeps a link already saved once", six.slice(0, 3), "spotify:playlist:p2", six.slice(0, 3)],
    ["ignores an empty paste", six.slice(0, 1), "   ", six.slice(0, 1)],
  ] as [string, SavedLink[], string, SavedLink[]][])("%s", (_what, saved, text, expected) => {
    expect(savePastedLink(saved, text)).toEqual(expected);
  });

  it("drops the oldest link when a seventh is saved", () => {
    const next = savePastedLink(six, "spotify:playlist:seventh");
    expect(next).toHaveLength(6);
    expect(next[0]?.uri).toBe("spotify:playlist:p2");
    expect(next[5]).toEqual({ name: "My playlist 7", uri: "spotify:playlist:seventh" });
  });
});
