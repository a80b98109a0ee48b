// The web edition in Firefox ESR as a new student meets it, with nobody answering Firefox's
// persistent-storage prompt: signing up reaches the app, an edit is kept across a reload and a
// browser restart, and signing out empties the browser's store.
import assert from "node:assert/strict";
import { test } from "node:test";
import { press, text } from "./support/dom-locators.mjs";
import { launchFirefox } from "./support/firefox.mjs";
import { eventually } from "./support/program.mjs";
import {
  addCourseInFirefox,
  APP_OPENS_WITHIN,
  finishOnboardingInFirefox,
  mainNav,
  pointFirefoxAt,
  signUpInFirefox,
  storedKeys,
  useFirefoxOnStandin,
} from "./support/firefox-app.mjs";

const site = useFirefoxOnStandin();

test("with the storage prompt unanswered, sign-up opens the app, an edit outlives a reload and a restart, and sign-out empties the store", async () => {
  // No prefs answer the prompt: the app must not wait on it.
  const { backend, profile } = site;
  let firefox = (site.firefox = await launchFirefox(profile.dir));
  const { page } = firefox;
  await pointFirefoxAt(page, backend);
  await signUpInFirefox(page, backend.origin, "firefox@student.test", "correct horse battery");
  await finishOnboardingInFirefox(page);
  await addCourseInFirefox(page, "BIO 101", "Cell Biology");

  await page.reload();
  await mainNav(page, "BIO 101", { timeout: APP_OPENS_WITHIN });

  // The browser closes (its saves are written as the page goes) and starts again on the same profile.
  await firefox.browser.close();
  firefox = site.firefox = await launchFirefox(profile.dir);
  await firefox.page.goto(`${backend.origin}/app`);
  await mainNav(firefox.page, "BIO 101", { timeout: APP_OPENS_WITHIN });
  assert.ok((await storedKeys(firefox.page)).some((key) => key.startsWith("db:")));

  await (await mainNav(firefox.page, "Settings")).click();
  await press(firefox.page, "Account & sync");
  await press(firefox.page, "Sign out");
  await press(firefox.page, "Sign out", { within: '[role="dialog"]' });
  await text(firefox.page, "Welcome back", { timeout: APP_OPENS_WITHIN });
  // The account's keys go (the last deletions may land just after the sign-in page shows) and stay gone.
  const left = async () => (await storedKeys(firefox.page)).filter((key) => /^(db|sync|backup|file):/.test(key));
  await eventually(async () => (await left()).length === 0, 10_000, "the account's data to leave the browser");
  // Once its data has gone the page moves to the sign-in address itself: a reload before that
  // navigation ends would cut it short.
  const atSignIn = () =>
    firefox.page.evaluate(() => location.pathname === "/login" && document.readyState === "complete").catch(() => false);
  await eventually(atSignIn, 10_000, "the page to reach the sign-in address");
  await firefox.page.reload();
  await text(firefox.page, "Welcome back", { timeout: APP_OPENS_WITHIN });
  assert.deepEqual(await left(), []);
  assert.deepEqual(firefox.errors, []);
});
