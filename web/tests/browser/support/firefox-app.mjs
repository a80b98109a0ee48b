// The web edition's account pages and screens in Firefox, through the DOM-based locators: the steps
// the Firefox tests share.
import { after, before } from "node:test";
import { button, fill, press, text } from "./dom-locators.mjs";
import { firefoxProfile } from "./firefox.mjs";
import { startBackend } from "./standin.mjs";
import { buildWebEdition } from "./static-site.mjs";

/** Makes every page of the profile talk to `backend` (a stand-in), as the Chromium tests' `pointAt` does. */
export async function pointFirefoxAt(page, backend) {
  const record = JSON.stringify({ url: backend.origin, key: backend.key, site: backend.origin, googleApi: backend.googleApi });
  await page.goto(`${backend.origin}/get/`);
  await page.evaluate((value) => localStorage.setItem("quillbee.backend", value), record);
}

/** A student's wait for the app: the check allows this much in headless Firefox. */
export const APP_OPENS_WITHIN = 20_000;

export async function signUpInFirefox(page, origin, email, password) {
  await page.goto(`${origin}/signup`);
  await text(page, "Create your account");
  await fill(page, "Email", email);
  await fill(page, "Password", password);
  await fill(page, "Confirm password", password);
  await press(page, "Create account");
}

export async function signInInFirefox(page, origin, email, password) {
  await page.goto(`${origin}/login`);
  await text(page, "Welcome back");
  await fill(page, "Email", email);
  await fill(page, "Password", password);
  await press(page, "Sign in");
}

/** Walks onboarding to the end with an empty app, answering the last step's text. */
export async function finishOnboardingInFirefox(page) {
  await text(page, "Welcome to Quillbee", { timeout: APP_OPENS_WITHIN });
  for (let step = 0; step < 3; step++) await press(page, "Continue");
  const last = await (await text(page, "Start by adding a course")).evaluate((el) => el.textContent);
  await press(page, "Start with an empty app");
  await mainNav(page, "Home");
  return last;
}

/** The main navigation's item `label` (its tooltip adds the shortcut). */
export const mainNav = (page, label, options) => button(page, label, { within: 'nav[aria-label="Main"]', ...options });

export async function addCourseInFirefox(page, code, name) {
  await (await mainNav(page, "Courses")).click();
  await press(page, "Add your first course").catch(() => press(page, "New course"));
  await fill(page, "Course code", code, { within: '[role="dialog"]' });
  await fill(page, "Name", name, { within: '[role="dialog"]' });
  await press(page, "Create course", { within: '[role="dialog"]' });
  await mainNav(page, code);
}

/** The keys of the page's browser store. */
export const storedKeys = (page) =>
  page.evaluate(
    () =>
      new Promise((done, failed) => {
        const open = indexedDB.open("quillbee", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("kv");
        open.onerror = () => failed(open.error);
        open.onsuccess = () => {
          const keys = open.result.transaction("kv").objectStore("kv").getAllKeys();
          keys.onsuccess = () => {
            done(keys.result.map(String));
            open.result.close();
          };
        };
      }),
  );

/**
 * Registers `before` and `after` hooks for the surrounding file: the built web edition served by
 * the backend's stand-in, and a Firefox profile folder; then calls `ready` with the handle, whose
 * `backend` and `profile` they are. The test keeps its Firefox in `firefox`, closed afterwards.
 */
export function useFirefoxOnStandin(ready = () => {}) {
  const fixture = { build: undefined, backend: undefined, profile: firefoxProfile(), firefox: undefined };
  before(async () => {
    fixture.build = buildWebEdition();
    fixture.backend = await startBackend({ webRoot: fixture.build.dir });
    await ready(fixture);
  });
  after(async () => {
    await fixture.firefox?.browser.close();
    await fixture.backend?.close();
    fixture.build?.remove();
    fixture.profile.remove();
  });
  return fixture;
}
