// Debian's Firefox ESR for page tests, driven by puppeteer-core over WebDriver BiDi (no driver to
// install). Each browser gets a profile folder of its own, kept until `remove`, so that a test can
// close the browser and launch it again on the same profile, as a student's browser restarts.
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { WEB_DIR } from "./program.mjs";

const require = createRequire(join(WEB_DIR, "package.json"));
const puppeteer = require("puppeteer-core");

const FIREFOX = process.env.QUILLBEE_FIREFOX ?? "/usr/bin/firefox-esr";

export const FIREFOX_VIEWPORT = { width: 1280, height: 820 };

/** Prefs that answer the persistent-storage prompt with `allow`, as a student pressing its button would. */
export const ANSWER_STORAGE_PROMPT = (allow = true) => ({
  "dom.storageManager.prompt.testing": true,
  "dom.storageManager.prompt.testing.allow": allow,
});

/** A profile folder for `launchFirefox`; `remove` deletes it. */
export function firefoxProfile() {
  const dir = mkdtempSync(join(tmpdir(), "quillbee-firefox-"));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/**
 * Firefox ESR on `profile` (a folder), headless, with the extra `prefs`. Answers the browser and its
 * first page, sized as the Chromium tests' pages, with page errors collected in `errors`.
 */
export async function launchFirefox(profile, { prefs = {} } = {}) {
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: FIREFOX,
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      // nothing from the network but the test's own loopback servers
      "app.update.enabled": false,
      "browser.shell.checkDefaultBrowser": false,
      "datareporting.policy.dataSubmissionEnabled": false,
      ...prefs,
    },
  });
  const [first] = await browser.pages();
  const page = first ?? (await browser.newPage());
  await page.setViewport(FIREFOX_VIEWPORT);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  return { browser, page, errors };
}
