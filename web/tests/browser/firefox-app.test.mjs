// The web edition in Firefox ESR for a student who signs in: its fields have a visible frame at a
// device pixel ratio of 1, no text promises a key that Firefox keeps for itself, persistence is
// asked for once the student acts, and the service worker starts the app offline.
import assert from "node:assert/strict";
import { test } from "node:test";
import { button, text } from "./support/dom-locators.mjs";
import { ANSWER_STORAGE_PROMPT, launchFirefox } from "./support/firefox.mjs";
import {
  APP_OPENS_WITHIN,
  finishOnboardingInFirefox,
  mainNav,
  pointFirefoxAt,
  signInInFirefox,
  useFirefoxOnStandin,
} from "./support/firefox-app.mjs";
import { pngPixels } from "./support/png-pixels.mjs";

const PASSWORD = "correct horse battery";
const FIREFOX_KEEPS = /Ctrl\s*\+?\s*(N|T|W|Q|Tab|Shift\s*\+?\s*(W|P|N))\b/;

let firefox;

useFirefoxOnStandin(async (site) => {
  firefox = site.firefox = await launchFirefox(site.profile.dir, { prefs: ANSWER_STORAGE_PROMPT(true) });
  site.backend.createUser("signed-in@student.test", PASSWORD);
  await pointFirefoxAt(firefox.page, site.backend);
  await signInInFirefox(firefox.page, site.backend.origin, "signed-in@student.test", PASSWORD);
});

/** Every text and tooltip of the page. */
const pageWords = (page) =>
  page.evaluate(() => [document.body.innerText, ...[...document.querySelectorAll("[title]")].map((el) => el.title)].join("\n"));

test("no text names a key that Firefox keeps for itself", async () => {
  const { page } = firefox;
  const lastStep = await finishOnboardingInFirefox(page);
  assert.doesNotMatch(lastStep, FIREFOX_KEEPS);
  assert.equal((await (await button(page, "New assignment")).evaluate((el) => el.title)), "New assignment");
  assert.doesNotMatch(await pageWords(page), FIREFOX_KEEPS);
  await (await mainNav(page, "Assignments")).click();
  await text(page, "No assignments yet");
  assert.doesNotMatch(await pageWords(page), FIREFOX_KEEPS);
  await (await mainNav(page, "Settings")).click();
  await button(page, "About");
  await (await button(page, "About")).click();
  await text(page, "Keyboard shortcuts");
  const about = await pageWords(page);
  assert.match(about, /Jump to a section/);
  assert.doesNotMatch(about, /Quick add an assignment/);
});

test("a text field has a visible frame at 1×", async () => {
  const { page } = firefox;
  await (await mainNav(page, "Settings")).click();
  await (await button(page, "General")).click();
  const box = await page.waitForFunction(() => {
    const input = document.querySelector("main input.input");
    if (!input) return null;
    const r = input.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height, ratio: devicePixelRatio };
  });
  const rect = await box.jsonValue();
  assert.equal(rect.ratio, 1);
  const x = Math.round(rect.x);
  const y = Math.round(rect.y + rect.height / 2);
  const shot = pngPixels(Buffer.from(await page.screenshot({ clip: { x: x - 4, y: y - 4, width: 24, height: 8 } })));
  const grey = ([r, g, b]) => (r + g + b) / 3;
  // inside the field's padding, where no text is drawn
  const inside = grey(shot.at(9, 4));
  // the darkest of the pixels around the field's left edge
  const edge = Math.min(...[2, 3, 4, 5].map((column) => grey(shot.at(column, 4))));
  assert.ok(inside - edge >= 6, `the field's left edge (${edge}) is not darker than its inside (${inside})`);
});

test("persistence is asked for once the student acts, and the app starts offline", async () => {
  const { page } = firefox;
  assert.equal(await page.evaluate(() => navigator.storage.persisted()), true, "the first press asked for persistence");
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
  await page.reload();
  await mainNav(page, "Home", { timeout: APP_OPENS_WITHIN });
  await page.setOfflineMode(true);
  try {
    await page.reload();
    await mainNav(page, "Home", { timeout: APP_OPENS_WITHIN });
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
  } finally {
    await page.setOfflineMode(false);
  }
  assert.deepEqual(firefox.errors, []);
});
