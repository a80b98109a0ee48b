// The app page in Debian's Chromium against `build/quillbee --headless`, with the command channel
// at hand for seeding and reading back the data folder, and the set-up every test file shares.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before } from "node:test";
import { freshDataDir, ONBOARDED_SQL, startHeadless, WEB_DIR } from "./program.mjs";
import { pointAt, startBackend } from "./standin.mjs";

export { ONBOARDED_SQL };

const require = createRequire(join(WEB_DIR, "package.json"));
const { chromium } = require("playwright-core");

const CHROMIUM = process.env.QUILLBEE_CHROMIUM ?? "/usr/bin/chromium";
const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  // As in the desktop window: the focus timer's chime plays without a click first.
  "--autoplay-policy=no-user-gesture-required",
];

const VIEWPORT = { width: 1280, height: 820 };

/** A fresh profile in a temporary folder of Playwright's, removed when the browser closes. */
export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

/**
 * Chromium on a profile folder of the test's own, as a student's browser keeps its profile: its
 * HTTP cache, local storage and service workers are files there, readable once the browser is
 * closed. Answers the browser context; every page of it talks to `backend` when given.
 */
export async function launchPersistentChromium(profileDir, { backend } = {}) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: VIEWPORT,
  });
  if (backend) await pointAt(context, backend);
  return context;
}

/** Calls a command from the page, as the page's own code does; answers the parsed reply or throws its text. */
export async function command(page, token, name, body = {}) {
  const { status, text } = await page.evaluate(
    async ({ name, body, token }) => {
      const r = await fetch(`/ipc/${name}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Quillbee-Token": token },
        body: JSON.stringify(body),
      });
      return { status: r.status, text: await r.text() };
    },
    { name, body, token },
  );
  const value = text ? JSON.parse(text) : null;
  if (status !== 200) throw new Error(`${name}: ${status} ${text}`);
  return value;
}

/**
 * A page in a browser context of its own that records page errors. `backend` (a stand-in) is the
 * account service of every page of the context; the rest are the context's options.
 */
export async function openPage(browser, { backend, ...contextOptions } = {}) {
  const context = await browser.newContext({ viewport: VIEWPORT, ...contextOptions });
  if (backend) await pointAt(context, backend);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  return { context, page, errors };
}

/**
 * The shell's environment that makes a stand-in its account service and its Google Calendar. The
 * account's session goes to the keyring: unless the test gives a bus with a keyring of its own, the
 * shell meets none (and keeps the session in its memory) rather than the machine's, which under
 * Xvfb may start a keyring that waits for a password prompt nobody sees.
 */
const backendEnv = (backend) =>
  backend
    ? {
        QUILLBEE_BACKEND_ORIGIN: backend.origin,
        QUILLBEE_GOOGLE_API_BASE: backend.googleApi,
        DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/quillbee-no-bus",
      }
    : {};

/**
 * The program on `dataDir` and a page on it that records page errors. `clock` (an ISO time) fixes
 * the page's clock before its code runs; `runningClock` (an ISO time) installs a fake clock starting
 * there, which the test may pause and move on itself (`page.clock.pauseAt`, `runFor`). `backend` (a
 * stand-in) is the account service of the shell and of the page. `seed` (SQL statements, or
 * `{ sql, params }`) is run
 * once the page is open, and `onboard` then marks the first start done and reloads onto the shell.
 * `env` adds to the shell's environment.
 */
export async function openApp(browser, dataDir, options = {}) {
  const app = await startHeadless(dataDir, { env: { ...backendEnv(options.backend), ...options.env } });
  try {
    return await openAppOn(browser, app, options);
  } catch (error) {
    // A page that did not open leaves no program running: the test ends with its own failure.
    await app.stop();
    throw error;
  }
}

async function openAppOn(browser, app, { clock, runningClock, backend, seed = [], onboard = false }) {
  const { context, page, errors } = await openPage(browser);
  if (clock) await page.clock.setFixedTime(new Date(clock));
  if (runningClock) await page.clock.install({ time: new Date(runningClock) });
  await page.goto(app.url);
  const call = (name, body) => command(page, app.token, name, body);
  const session = {
    app,
    page,
    errors,
    call,
    sql: (sql, params = []) => call("db_execute", { sql, params }),
    select: (sql, params = []) => call("db_select", { sql, params }),
    /** Marks the first start done and reloads, so the shell itself shows. */
    async onboard() {
      await call("db_execute", { sql: ONBOARDED_SQL, params: [] });
      await page.reload();
      await page.getByRole("navigation", { name: "Main" }).waitFor();
    },
    async close() {
      await context.close();
      return app.stop();
    },
  };
  // Pointed at the stand-in only now, as a page first opened without an account record would be.
  if (backend) await pointAt(context, backend);
  for (const statement of seed) {
    const { sql, params = [] } = typeof statement === "string" ? { sql: statement } : statement;
    await session.sql(sql, params);
  }
  if (onboard) await session.onboard();
  return session;
}

// The fixtures below call `ready` from their own `before` hook rather than leaving the test file a
// hook of its own to read them in: node 20 runs a file's top-level `before` hooks all at once.

/**
 * Registers `before` and `after` hooks for the surrounding file or suite that launch Chromium and,
 * given `standin` (its options, `{}` for the defaults), the backend stand-in; then calls `ready`
 * with the handle, whose `browser` and `backend` they are. Answers the handle.
 */
export function useBrowser({ standin } = {}, ready = () => {}) {
  const fixture = { browser: undefined, backend: undefined };
  before(async () => {
    if (standin) fixture.backend = await startBackend(standin);
    fixture.browser = await launchChromium();
    await ready(fixture);
  });
  after(async () => {
    await fixture.browser?.close();
    await fixture.backend?.close();
  });
  return fixture;
}

/**
 * Registers `before` and `after` hooks for the surrounding file or suite: Chromium, a fresh data
 * folder and the program on it with a page open (`openApp`'s options), and given `standin` (its
 * options, `{}` for the defaults) first the backend stand-in as the `backend` of both; then calls
 * `ready` with the handle, whose `browser`, `backend`, `data`, `session` and `page` they are.
 * Afterwards the program must end with status 0. Answers the handle: its `reopen()` starts the
 * program and its page again on the same folder with the same options, once the test has closed
 * the running one.
 */
export function useApp({ standin, seed, onboard, ...pageOptions } = {}, ready = () => {}) {
  const fixture = {
    browser: undefined,
    backend: undefined,
    data: undefined,
    session: undefined,
    get page() {
      return fixture.session?.page;
    },
    async reopen() {
      fixture.session = await openApp(fixture.browser, fixture.data.dir, { ...pageOptions, backend: fixture.backend });
      return fixture.session;
    },
  };
  before(async () => {
    if (standin) fixture.backend = await startBackend(standin);
    fixture.browser = await launchChromium();
    fixture.data = freshDataDir();
    fixture.session = await openApp(fixture.browser, fixture.data.dir, { ...pageOptions, backend: fixture.backend, seed, onboard });
    await ready(fixture);
  });
  after(async () => {
    await fixture.browser?.close();
    if (fixture.session) assert.equal(await fixture.session.app.stop(), 0);
    fixture.data?.remove();
    await fixture.backend?.close();
  });
  return fixture;
}

/** The main navigation's button whose name starts with `label`. */
export const navButton = (page, label) =>
  page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: new RegExp(`^${label}\\b`) });

/** The toast that says `text`. */
export const toastOf = (page, text) => page.locator(".toast", { hasText: text });

/** Signs in on the web edition's sign-in page at `origin`. */
export async function signInOnWeb(page, origin, email, password) {
  await page.goto(`${origin}/login`);
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Sign in" }).click();
}

/** Opens Settings › Account & sync. */
export async function openAccountSettings(page) {
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Settings\b/ }).click();
  await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Account & sync" }).click();
}

/** Fills the desktop's sign-in form in Settings › Account & sync and sends it. */
export async function signInOnDesktop(page, email, password) {
  await openAccountSettings(page);
  const form = page.locator("form.settings-signin");
  await form.getByLabel("Email").fill(email);
  await form.getByLabel("Password").fill(password);
  await form.getByRole("button", { name: "Sign in", exact: true }).click();
}

/** Adds a course through the Courses page's dialog and waits for its page. */
export async function addCourseOn(page, code, name) {
  await navButton(page, "Courses").click();
  await page.getByRole("button", { name: /^(New course|Add your first course)$/ }).first().click();
  const dialog = page.getByRole("dialog", { name: "New course" });
  await dialog.getByLabel("Course code").fill(code);
  await dialog.getByLabel("Name", { exact: true }).fill(name);
  await dialog.getByRole("button", { name: "Create course" }).click();
  await page.locator("main h1", { hasText: code }).waitFor();
}

/** Walks a first start's onboarding to the end, with an empty app (four steps). */
export async function finishOnboarding(page) {
  for (let step = 0; step < 3; step++) await page.getByRole("button", { name: "Continue", exact: true }).click();
  await page.getByRole("button", { name: "Start with an empty app" }).click();
}
