// The app page in Debian's Chromium against `build/quillbee --headless`, with the command channel
// at hand for seeding and reading back the data folder.
import { createRequire } from "node:module";
import { join } from "node:path";
import { startHeadless, WEB_DIR } from "./program.mjs";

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

export const ONBOARDED_SQL =
  "INSERT INTO settings (key, value) VALUES ('onboarding', '{\"completedAt\":\"2026-01-01T00:00:00Z\"}') " +
  "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

/** A fresh profile in a temporary folder of Playwright's, removed when the browser closes. */
export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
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
 * The program on `dataDir` and a page on it that records page errors. `clock` (an ISO time) fixes
 * the page's clock before its code runs; `runningClock` (an ISO time) installs a fake clock starting
 * there, which the test may pause and move on itself (`page.clock.pauseAt`, `runFor`).
 */
export async function openApp(browser, dataDir, { clock, runningClock } = {}) {
  const app = await startHeadless(dataDir);
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (clock) await page.clock.setFixedTime(new Date(clock));
  if (runningClock) await page.clock.install({ time: new Date(runningClock) });
  await page.goto(app.url);
  const call = (name, body) => command(page, app.token, name, body);
  return {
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
}

/** Walks a first start's onboarding to the end, with an empty app (four steps). */
export async function finishOnboarding(page) {
  for (let step = 0; step < 3; step++) await page.getByRole("button", { name: "Continue", exact: true }).click();
  await page.getByRole("button", { name: "Start with an empty app" }).click();
}
