#!/usr/bin/env node
// Window figures, each a median with its spread over at least five runs:
//
// - Start-up without a driver: the program is started with --trace-startup, and its own trace gives
//   the milliseconds from process start to each step (toolkit ready, view created, page requested,
//   database open, the page's process launching, first asset served, first command answered, first
//   paint, the application shown, the screens' script asked for and run, the first render begun,
//   the application's own first render). The time from spawning it to
//   the first answered command and to the application shown is also taken from here, on this side's
//   clock. By default every launch opens the same data folder, onboarded and started once before
//   (the start a student makes every day); --first-start gives each launch a fresh folder instead
//   (the onboarding's first start).
// - With --floor: the bare WebKitGTK window of bench/webkit_floor.c launched as many times,
//   alternating with the program's launches so both see the same machine, its figures, and the
//   ratio of the application shown (and of its first render) to the floor's page load, and of the
//   application shown to the floor's first animation frame (the moment the application shows in).
// - With --against PROGRAM: another build of the program (say, one built from the last commit)
//   launched as many times, alternating with this build's launches on the same data folder, and the
//   medians of both with their difference for the page's own steps, measured from the first asset
//   served. Changes of a few milliseconds to the page's start-up are lost in the floor's spread
//   from one run to the next; two builds launched in turn see the same machine.
// - Round trips of a small command from page script (unless --startup-only): the window's command
//   channel beside the headless shell in Chromium over HTTP, interleaved round by round, and the
//   window's script message with reply.
//
// Prints figures; asserts nothing. Runs itself under Xvfb when there is no display. Like the window
// tests, the program runs without the accessibility bus (NO_AT_BRIDGE=1): the test display has none,
// and waiting for it would be measured instead of the program.
//
//   node bench/window_bench.mjs [--launches N] [--rounds N] [--calls N] [--floor] [--startup-only] [--first-start]
//                               [--against PROGRAM]
import { spawn, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { join } from "node:path";
import { ONBOARDED_SQL } from "../web/tests/browser/support/app-page.mjs";
import { BINARY, freshDataDir, startHeadless, WEB_DIR } from "../web/tests/browser/support/program.mjs";
import { inPage, startWindow } from "../web/tests/browser/support/window-session.mjs";
import { buildFloor, floorEnv } from "./floor.mjs";

if (!process.env.DISPLAY) {
  const self = spawnSync("xvfb-run", ["-a", "-s", "-screen 0 1400x900x24", process.execPath, ...process.argv.slice(1)], {
    stdio: "inherit",
  });
  process.exit(self.status ?? 1);
}

const MIN_RUNS = 5;
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return Math.max(at > 0 ? Number(process.argv[at + 1]) : fallback, MIN_RUNS);
};
const flag = (name) => process.argv.includes(name);
const LAUNCHES = option("--launches", 7);
const WITH_FLOOR = flag("--floor");
const STARTUP_ONLY = flag("--startup-only");
const FIRST_START = flag("--first-start");
const ROUNDS = option("--rounds", 5);
const CALLS = option("--calls", 100);
const AGAINST = process.argv.includes("--against") ? process.argv[process.argv.indexOf("--against") + 1] : null;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
/** "median X, spread lo–hi over n runs", as bench/common.py prints it. */
const spread = (values, unit = ms) =>
  `median ${unit(median(values))}, spread ${unit(Math.min(...values))}–${unit(Math.max(...values))} over ${values.length} runs`;

// The steps of the trace, in the order they happen.
const STEPS = [
  ["main", "process start to main()"],
  ["gtk-ready", "window toolkit ready"],
  ["context-created", "web context created"],
  ["view-created", "web view created"],
  ["web-process-launch", "page's process launching"],
  ["page-requested", "page requested"],
  ["data-ready", "data folder and database open"],
  ["window-shown", "window shown"],
  ["load-started", "page load started"],
  ["first-asset-served", "first asset served"],
  ["page-dom-interactive", "document parsed"],
  ["first-command-received", "first command received"],
  ["first-command-answered", "first command answered"],
  ["page-dom-content-loaded", "first script run"],
  ["screens-requested", "screens' script asked for"],
  ["first-paint", "first paint"],
  ["app-shown", "application shown"],
  ["screens-evaluated", "screens' script run"],
  ["first-render-started", "first render begun"],
  ["app-rendered", "application's first render"],
];
// The trace reports the page's steps together, once the application has rendered.
const LAST_STEP = "app-rendered";
const LAUNCH_TIMEOUT_MS = 30_000;

/** One traced launch on `dataDir` (a fresh folder when none): {step: ms since process start}, and this side's view of two of them. */
async function tracedLaunch(dataDir = null, binary = BINARY) {
  const data = dataDir ? { dir: dataDir, remove: () => {} } : freshDataDir();
  const spawnedAt = performance.now();
  const child = spawn(binary, ["--trace-startup"], {
    env: { ...process.env, QUILLBEE_DATA_DIR: data.dir, NO_AT_BRIDGE: "1" },
    stdio: ["ignore", "ignore", "pipe"],
  });
  const exited = new Promise((done) => child.once("exit", done));
  const steps = {};
  const seen = {};
  try {
    await new Promise((done, failed) => {
      const timer = setTimeout(() => failed(new Error(`no "${LAST_STEP}" within ${LAUNCH_TIMEOUT_MS} ms`)), LAUNCH_TIMEOUT_MS);
      let pending = "";
      child.stderr.setEncoding("utf8");
      child.stderr.on("data", (text) => {
        pending += text;
        for (let end = pending.indexOf("\n"); end >= 0; end = pending.indexOf("\n")) {
          const line = pending.slice(0, end);
          pending = pending.slice(end + 1);
          const match = /^startup-trace (\S+) (\S+)/.exec(line);
          if (!match || match[2] in steps) continue;
          steps[match[2]] = Number(match[1]);
          seen[match[2]] = performance.now() - spawnedAt;
          if (match[2] === LAST_STEP) {
            clearTimeout(timer);
            done();
          }
        }
      });
      child.once("exit", () => failed(new Error("the program ended during start-up")));
    });
  } finally {
    child.kill("SIGTERM");
    await exited;
    data.remove();
  }
  return { steps, seen };
}

/**
 * A data folder as a student's is on any day but the first: onboarded, and started once in the
 * window, so the page has kept what it paints first at the next start.
 */
async function everydayDataDir() {
  const data = freshDataDir();
  const app = await startHeadless(data.dir);
  try {
    const reply = await fetch(`${app.origin}/ipc/db_execute`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Quillbee-Token": app.token },
      body: JSON.stringify({ sql: ONBOARDED_SQL, params: [] }),
    });
    if (!reply.ok) throw new Error(`marking the data onboarded: ${reply.status} ${await reply.text()}`);
  } finally {
    await app.stop();
  }
  await tracedLaunch(data.dir);
  return data;
}


/** One launch of the bare window: {step: ms since process start} from its output. */
function floorLaunch(binary) {
  const run = spawnSync(binary, [], { encoding: "utf8", env: floorEnv(), timeout: LAUNCH_TIMEOUT_MS });
  if (run.status !== 0) throw new Error(`the floor window failed: ${run.stderr}`);
  const steps = {};
  for (const line of run.stdout.split("\n")) {
    const [name, value] = line.trim().split(/\s+/);
    if (name && value !== undefined) steps[name] = Number(value);
  }
  return steps;
}

/** This build's page steps beside the other build's, each from its launch's first asset served (medians). */
function compareBuilds(launches, others) {
  const FROM = "first-asset-served";
  const PAGE_STEPS = STEPS.slice(STEPS.findIndex(([step]) => step === FROM) + 1);
  const since = (runs, step) => runs.filter((l) => l.steps[step] !== undefined).map((l) => l.steps[step] - l.steps[FROM]);
  console.log(`this build against ${AGAINST}, ${LAUNCHES} launches each, alternating; from the first asset served (medians):`);
  console.log(`  ${"".padEnd(32)} ${"this".padStart(9)} ${"other".padStart(9)} ${"this-other".padStart(11)}`);
  for (const [step, label] of PAGE_STEPS) {
    const mine = since(launches, step);
    const theirs = since(others, step);
    if (!mine.length || !theirs.length) continue;
    const [a, b] = [median(mine), median(theirs)];
    console.log(`  ${label.padEnd(32)} ${ms(a).padStart(9)} ${ms(b).padStart(9)} ${ms(a - b).padStart(11)}`);
  }
}

async function startupFigures() {
  const floorBinary = WITH_FLOOR ? buildFloor() : null;
  const everyday = FIRST_START ? null : await everydayDataDir();
  const launches = [];
  const floors = [];
  const others = [];
  try {
    for (let i = 0; i < LAUNCHES; i++) {
      if (floorBinary) floors.push(floorLaunch(floorBinary));
      launches.push(await tracedLaunch(everyday?.dir ?? null));
      if (AGAINST) others.push(await tracedLaunch(everyday?.dir ?? null, AGAINST));
    }
  } finally {
    everyday?.remove();
  }
  if (AGAINST) compareBuilds(launches, others);
  const kind = FIRST_START ? "a first start on a fresh data folder each" : "an onboarded data folder started before";
  console.log(`start-up without a driver, from process start (the program's trace), ${LAUNCHES} launches, ${kind}:`);
  for (const [step, label] of STEPS) {
    const values = launches.map((l) => l.steps[step]).filter((v) => v !== undefined);
    if (values.length) console.log(`  ${label.padEnd(32)} ${spread(values)}`);
  }
  // The page's own steps arrive in one report after its first render, so only the native steps are
  // seen here as they happen.
  console.log("seen from here, from spawning the program:");
  console.log(`  ${"first command answered".padEnd(32)} ${spread(launches.map((l) => l.seen["first-command-answered"]))}`);
  if (!floorBinary) return;
  const floorLoad = floors.map((f) => f["load-finished"]);
  console.log(`the bare WebKitGTK window (bench/webkit_floor.c), ${LAUNCHES} launches alternating with the program's:`);
  console.log(`  ${"first request".padEnd(32)} ${spread(floors.map((f) => f["first-request"]))}`);
  console.log(`  ${"page loaded".padEnd(32)} ${spread(floorLoad)}`);
  const floorFrame = floors.map((f) => f["first-frame"]).filter((v) => v !== undefined);
  if (floorFrame.length) console.log(`  ${"first animation frame".padEnd(32)} ${spread(floorFrame)}`);
  console.log("ratio to the floor's page load (medians):");
  for (const [step, label] of [
    ["first-asset-served", "first asset served"],
    ["first-command-answered", "first command answered"],
    ["app-shown", "application shown"],
    ["app-rendered", "application's first render"],
  ]) {
    const ratio = median(launches.map((l) => l.steps[step])) / median(floorLoad);
    console.log(`  ${label.padEnd(32)} ${ratio.toFixed(2)}`);
  }
  // The application shows in its page's first animation frame, the floor's page in its own: the
  // same moment of both, for comparison.
  if (floorFrame.length) {
    const ratio = median(launches.map((l) => l.steps["app-shown"])) / median(floorFrame);
    console.log(`ratio of the application shown to the floor's first animation frame (medians): ${ratio.toFixed(2)}`);
  }
}

// Page source: `count` sequential calls of `send`; answers the mean of one call in ms. The web
// view's clock ticks in whole milliseconds, so the calls are timed together.
const ROUND_TRIPS = `async function roundTrips(count, kind, token) {
  const send = {
    window: () => fetch("ipc://localhost/app_info", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" }).then((r) => r.text()),
    headless: () => fetch("/ipc/app_info", { method: "POST", headers: { "Content-Type": "application/json", "X-Quillbee-Token": token }, body: "{}" }).then((r) => r.text()),
    message: () => window.webkit.messageHandlers.quillbee.postMessage('{"op":"drag"}'),
  }[kind];
  for (let i = 0; i < 10; i++) await send();
  const start = performance.now();
  for (let i = 0; i < count; i++) await send();
  return (performance.now() - start) / count;
}`;

async function roundTripFigures() {
  const require = createRequire(join(WEB_DIR, "package.json"));
  const { chromium } = require("playwright-core");
  const windowData = freshDataDir();
  const headlessData = freshDataDir();
  const session = await startWindow(windowData.dir);
  const app = await startHeadless(headlessData.dir);
  const browser = await chromium.launch({
    executablePath: process.env.QUILLBEE_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  const figures = { window: [], headless: [], message: [] };
  try {
    const page = await (await browser.newContext()).newPage();
    await page.goto(app.url);
    for (let round = 0; round < ROUNDS; round++) {
      figures.window.push(await inPage(session.driver, ROUND_TRIPS, CALLS, "window", null));
      figures.headless.push(await page.evaluate(`(${ROUND_TRIPS})(${CALLS}, "headless", ${JSON.stringify(app.token)})`));
      figures.message.push(await inPage(session.driver, ROUND_TRIPS, CALLS, "message", null));
    }
  } finally {
    await browser.close();
    await app.stop();
    await session.stop();
    windowData.remove();
    headlessData.remove();
  }
  const ratios = figures.window.map((w, i) => w / figures.headless[i]);
  const unit = (v) => `${v.toFixed(3)} ms`;
  console.log(`round trips from page script, ${ROUNDS} interleaved rounds of ${CALLS} calls:`);
  console.log(`  app_info, window command channel (ipc: scheme)  ${spread(figures.window, unit)}`);
  console.log(`  app_info, headless shell in Chromium (HTTP)     ${spread(figures.headless, unit)}`);
  console.log(`  ratio window / headless                         ${spread(ratios, (v) => v.toFixed(2))}`);
  console.log(`  window script message with reply (no-op drag)   ${spread(figures.message, unit)}`);
}

await startupFigures();
if (!STARTUP_ONLY) await roundTripFigures();
