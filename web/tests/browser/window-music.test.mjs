// The Focus page's Music panel in the real window (GTK + WebKitGTK) through WebDriver, driving a
// fake Spotify player on a private session bus: the program sees the track the player reports,
// and play/pause, the volume and a focus playlist reach the player.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import { BUILD_DIR, endWithTestFile, eventually, freshDataDir } from "./support/program.mjs";
import { buttonX, labelledX, navX, textX, WAIT_MS } from "./support/window-page.mjs";
import { startBus } from "./support/session-bus.mjs";
import { openWindow } from "./support/window-session.mjs";

const FAKE_PLAYER = join(BUILD_DIR, "tools/fake-mpris-player");

/** The fake player on that bus, with a line-by-line command channel (see its source). */
async function startPlayer(address) {
  const child = spawn(FAKE_PLAYER, [], { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address }, stdio: ["pipe", "pipe", "inherit"] });
  endWithTestFile(child);
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on("line", (line) => waiting.shift()?.(line));
  const next = () => new Promise((done) => waiting.push(done));
  assert.equal(await next(), "ready");
  const send = async (command) => {
    const answer = next();
    child.stdin.write(`${command}\n`);
    return answer;
  };
  return {
    track: (playback, title, artist, album, volume) => send(`track ${[playback, title, artist, album, 215_000_000, 12_500_000, volume].join("\t")}`),
    calls: async () => (await send("calls")).split("\t").filter(Boolean),
    stop: () => {
      child.stdin.end("quit\n");
      child.kill("SIGTERM");
    },
  };
}

let data;
let bus;
let player;
let session;
let driver;
let page;

before(async () => {
  assert.ok(existsSync(FAKE_PLAYER), `${FAKE_PLAYER} is built with the native tests`);
  data = freshDataDir();
  bus = await startBus(data.dir);
  player = await startPlayer(bus.address);
  await player.track("Playing", "Midnight Study", "Lumen Field", "Deep Focus", 0.2);
  ({ session, driver, page } = await openWindow(data.dir, { env: { DBUS_SESSION_BUS_ADDRESS: bus.address }, onboard: true }));
});

after(async () => {
  await session?.stop();
  player?.stop();
  bus?.daemon.kill("SIGTERM");
  data?.remove();
});

/** Whether the player has recorded a call that starts with `prefix`. */
const called = (prefix) => eventually(async () => (await player.calls()).some((c) => c.startsWith(prefix)), WAIT_MS, `the player to get ${prefix}`);

test("the Music panel shows the player's track and drives it", async () => {
  await page.click(navX("Focus"));
  await page.shown(textX("Midnight Study"));
  await page.shown(textX("Lumen Field"));
  assert.equal(await (await page.shown(labelledX("Spotify volume"))).getAttribute("value"), "20");

  await page.click(buttonX("Pause music"));
  await called("PlayPause");
  // The player now reports a pause; the panel sees it on its next poll.
  await player.track("Paused", "Midnight Study", "Lumen Field", "Deep Focus", 0.2);
  await page.shown(buttonX("Play music"));

  await driver.executeScript(
    `const slider = document.querySelector('input[aria-label="Spotify volume"]');
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
     for (const v of ["40", "60", "80"]) { set.call(slider, v); slider.dispatchEvent(new Event("input", { bubbles: true })); }`,
  );
  await called("Set Volume 0.8");
  assert.equal((await player.calls()).filter((c) => c.startsWith("Set Volume")).length, 1);

  await page.click('//button[@title="Play Deep Focus in Spotify"]');
  await called("OpenUri spotify:playlist:37i9dQZF1DWZeKCadgRdKQ");
});
