#!/usr/bin/env node
// Window figures: the time from starting the window to the page's first `app_info` answer, and the
// median round trip of a small command through the window's channel measured from page script,
// beside the same round trip through the headless shell in Chromium. Prints figures; asserts
// nothing. Runs itself under Xvfb when there is no display.
//
//   node bench/window_bench.mjs [--launches N] [--calls N]
//
// At start the page asks `app_info` first and renders nothing until the answer is in; the first
// answer is taken as the moment the page's root gets its content, polled through WebDriver.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { join } from "node:path";
import { eventually, freshDataDir, startHeadless, WEB_DIR } from "../web/tests/browser/support/program.mjs";
import { inPage, startWindow } from "../web/tests/browser/support/window-session.mjs";

if (!process.env.DISPLAY) {
  const self = spawnSync("xvfb-run", ["-a", "-s", "-screen 0 1400x900x24", process.execPath, ...process.argv.slice(1)], {
    stdio: "inherit",
  });
  process.exit(self.status ?? 1);
}

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const LAUNCHES = option("--launches", 5);
const CALLS = option("--calls", 300);
const FIRST_ANSWER_SHOWN = "return (document.getElementById('root')?.childElementCount ?? 0) > 0";

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(2)} ms`;

// Page source: `count` sequential calls of `send`; answers the median in ms. The web view's clock
// ticks in whole milliseconds, so calls are timed in groups of ten and the groups' means compared.
const ROUND_TRIPS = `async function roundTrips(count, kind, token) {
  const send = {
    window: () => fetch("ipc://localhost/app_info", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" }).then((r) => r.text()),
    headless: () => fetch("/ipc/app_info", { method: "POST", headers: { "Content-Type": "application/json", "X-Quillbee-Token": token }, body: "{}" }).then((r) => r.text()),
    message: () => window.webkit.messageHandlers.quillbee.postMessage('{"op":"drag"}'),
  }[kind];
  for (let i = 0; i < 20; i++) await send();
  const samples = [];
  for (let group = 0; group < Math.max(1, Math.round(count / 10)); group++) {
    const start = performance.now();
    for (let i = 0; i < 10; i++) await send();
    samples.push((performance.now() - start) / 10);
  }
  samples.sort((a, b) => a - b);
  return samples[samples.length >> 1];
}`;

async function windowFigures() {
  const toAnswer = [];
  const toSession = [];
  let channel = 0;
  let message = 0;
  for (let i = 0; i < LAUNCHES; i++) {
    const data = freshDataDir();
    const session = await startWindow(data.dir);
    try {
      toSession.push(Date.now() - session.startedAt);
      await eventually(() => session.driver.executeScript(FIRST_ANSWER_SHOWN), 30_000, "the first app_info answer");
      toAnswer.push(Date.now() - session.startedAt);
      if (i === 0) {
        channel = await inPage(session.driver, ROUND_TRIPS, CALLS, "window", null);
        message = await inPage(session.driver, ROUND_TRIPS, CALLS, "message", null);
      }
    } finally {
      await session.stop();
      data.remove();
    }
  }
  return { toAnswer, toSession, channel, message };
}

async function headlessFigure() {
  const require = createRequire(join(WEB_DIR, "package.json"));
  const { chromium } = require("playwright-core");
  const data = freshDataDir();
  const app = await startHeadless(data.dir);
  const browser = await chromium.launch({
    executablePath: process.env.QUILLBEE_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  try {
    const page = await (await browser.newContext()).newPage();
    await page.goto(app.url);
    return await page.evaluate(`(${ROUND_TRIPS})(${CALLS}, "headless", ${JSON.stringify(app.token)})`);
  } finally {
    await browser.close();
    await app.stop();
    data.remove();
  }
}

const win = await windowFigures();
const headless = await headlessFigure();
console.log(`window start to first app_info answer (median of ${LAUNCHES}): ${ms(median(win.toAnswer))}` +
  `  [session up: ${ms(median(win.toSession))}; all: ${win.toAnswer.join(", ")} ms]`);
console.log(`round trips from page script, median over ${CALLS} calls:`);
console.log(`  app_info, window command channel (ipc: scheme)  ${ms(win.channel)}`);
console.log(`  app_info, headless shell in Chromium (HTTP)     ${ms(headless)}`);
console.log(`  window script message with reply (no-op drag)   ${ms(win.message)}`);
