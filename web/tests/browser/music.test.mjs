// The web edition's Music panel in Chromium against the local stand-in of the backend, whose
// Spotify Web API stand-in answers the page's player calls (the page's requests to Spotify's API
// host are handed to it): a playlist plays on the first allowed device, pauses and changes volume,
// and an account without Premium falls back to the embedded player.
import assert from "node:assert/strict";
import { test } from "node:test";
import { finishOnboarding, openPage, signInOnWeb, useBrowser } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const PASSWORD = "correct horse battery";
const DEEP_FOCUS = "spotify:playlist:37i9dQZF1DWZeKCadgRdKQ";

let browser;
let backend;

useBrowser({ standin: {} }, (opened) => ({ browser, backend } = opened));

/** A signed-in page on the web edition whose Spotify calls reach the stand-in. */
async function signedIn(email) {
  const user = backend.createUser(email, PASSWORD);
  backend.state.connections.set(user.id, { spotify: { since: new Date().toISOString(), label: "Stand-in listener" } });
  const { context, page, errors } = await openPage(browser, { backend, viewport: { width: 1320, height: 900 } });
  await context.route("https://api.spotify.com/**", async (route) => {
    const url = new URL(route.request().url());
    const response = await route.fetch({ url: `${backend.origin}${url.pathname}${url.search}` });
    await route.fulfill({ response });
  });
  // Nothing leaves the machine: Spotify's player script fails to load and its embed page is blank.
  await context.route("https://sdk.scdn.co/**", (route) => route.abort());
  await context.route("https://open.spotify.com/**", (route) => route.fulfill({ status: 200, contentType: "text/html", body: "<!doctype html><title>embed</title>" }));
  await signInOnWeb(page, backend.origin, email, PASSWORD);
  await finishOnboarding(page);
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Focus\b/ }).click();
  return { page, errors, close: () => closeRouted(context) };
}

/**
 * Closes a context whose page may still be polling the player: a call handed to the stand-in
 * while the context closes cannot be answered, and its handler's failure would otherwise surface
 * after the test as an unhandled rejection.
 */
async function closeRouted(context) {
  await context.unrouteAll({ behavior: "ignoreErrors" });
  await context.close();
}

const music = (page) => page.locator(".music-panel");
const playerCalls = (route) => backend.spotify.log.filter((e) => e.route === route);

test("a focus playlist plays on the first allowed device, pauses and changes volume", async () => {
  backend.spotify.reset();
  backend.spotify.setState({ playlists: [{ uri: "spotify:playlist:mine1", name: "Exam Week", tracks: 12, owner: "Stand-in listener" }] });
  const { close, page, errors } = await signedIn("music@student.test");
  await music(page).getByText("Spotify isn’t playing on any of your devices. Pick a playlist below to start.").waitFor();
  // Connected: the panel opens on the student's own playlists.
  await music(page).getByText("Exam Week").waitFor();
  await music(page).getByRole("button", { name: "Focus playlists" }).click();
  await music(page).getByTitle("Play Deep Focus in Spotify").click();
  await music(page).getByText("Weightless Hours").waitFor();
  await music(page).getByText("Lumen Field").first().waitFor();
  const plays = playerCalls("player.play");
  assert.deepEqual(plays.map((e) => [e.status, e.query]), [[404, ""], [204, "?device_id=desk-1"]]);
  assert.deepEqual(plays[1].body, { context_uri: DEEP_FOCUS });

  await music(page).getByRole("button", { name: "Pause music" }).click();
  await music(page).getByRole("button", { name: "Play music" }).waitFor();
  assert.equal(backend.spotify.state.playing, false);

  const slider = music(page).getByLabel("Spotify volume");
  await slider.fill("30");
  await slider.fill("80");
  await eventually(() => backend.spotify.state.volume === 80, 10_000, "the volume to reach the player");
  assert.deepEqual(playerCalls("player.volume").map((e) => e.query), ["?volume_percent=80"]);
  assert.deepEqual(errors, []);
  await close();
});

test("without Premium the panel switches to previews in the embedded player", async () => {
  backend.spotify.reset();
  backend.spotify.setState({ premium: false, activeDevice: "desk-1" });
  const { close, page } = await signedIn("free@student.test");
  await music(page).getByRole("button", { name: "Focus playlists" }).click();
  await music(page).getByTitle("Play Lo-Fi Beats in Spotify").click();
  await music(page).getByText("Full songs on the website need Spotify Premium, so this player plays 30-second previews.").waitFor();
  const frame = music(page).locator('iframe[title="Spotify player"]');
  await frame.waitFor();
  assert.equal(await frame.getAttribute("src"), "https://open.spotify.com/embed/playlist/37i9dQZF1DWWQRwui0ExPn?utm_source=quillbee&theme=0");
  assert.equal(await music(page).getByRole("button", { name: "Play music" }).count(), 0);
  // In preview mode the panel stops asking Spotify.
  const asked = playerCalls("player.get").length;
  await page.waitForTimeout(5_500);
  assert.equal(playerCalls("player.get").length, asked);
  await close();
});
