#!/usr/bin/env node
// History figures: every page on one heavy term beside the same pages on four years of history
// (bench/seed/fourYears.mjs), in one run, in Chromium against two headless shells at once. The runs
// alternate between the two files (and which goes first), so that the load of a shared machine falls
// on both alike; the script prints each side's median and spread and the ratio of the medians, and
// asserts nothing about the times.
//
//   node bench/history_bench.mjs [--runs N] [--only NAME]
//   node bench/history_bench.mjs --quick
//
// Each visit starts from a quiet page (Settings › General, with no command still answering), so one
// page's late reads do not fall into the next one's figure. A visit's figure is its time to content
// on the page's own clock, the commands it sent, and the bytes of their replies. Besides the pages:
// the headless shell's start until it answers its first command, and the web edition's Home and
// Courses with the same two files in the browser's own database, with its script heap afterwards.
// `--quick` runs each case once on small data: a check that every case still reaches its end.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { launchChromium, openApp } from "../web/tests/browser/support/app-page.mjs";
import { freshDataDir, startHeadless } from "../web/tests/browser/support/program.mjs";
import { buildWebEdition, serveStatic } from "../web/tests/browser/support/static-site.mjs";
import { storeFile } from "./browserStore.mjs";
import { median, option, pageSettled, reportEnd } from "./figures.mjs";
import { FOUR_YEARS, ONE_TERM, QUICK_SIZES, seedHistory } from "./seed/fourYears.mjs";

const QUICK = process.argv.includes("--quick");
const RUNS = QUICK ? 1 : Math.max(3, Number(option("--runs", 7)));
const ONLY = option("--only", null);
const WAIT_MS = QUICK ? 60_000 : 120_000;
const SIZES = QUICK ? QUICK_SIZES : { term: ONE_TERM, years: FOUR_YEARS };

const spread = (values, unit) =>
  `${median(values).toFixed(0)} ${unit} (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;
/** One line: the figure on both files and their ratio. */
function report(what, term, years, unit = "ms") {
  const ratio = median(term) > 0 ? (median(years) / median(term)).toFixed(2) : "–";
  console.log(`  ${what}: one term ${spread(term, unit)}, four years ${spread(years, unit)}, ratio ${ratio}×`);
}

const mainNav = (page) => page.getByRole("navigation", { name: "Main" });
const navTo = (page, label) => mainNav(page).getByRole("button", { name: new RegExp(`^${label}\\b`) }).click();
const isCommand = (request) => new URL(request.url()).pathname.startsWith("/ipc/");

/** Counts the commands a page sends and the bytes of their replies, and says when none is open. */
function commandLog(page) {
  const log = { sent: 0, bytes: 0, pending: 0 };
  page.on("request", (r) => {
    if (!isCommand(r)) return;
    log.sent += 1;
    log.pending += 1;
  });
  const ended = async (r) => {
    if (!isCommand(r)) return;
    try {
      log.bytes += (await r.sizes()).responseBodySize;
    } catch {
      // A reply the browser dropped has no size; it still ends.
    }
    log.pending -= 1;
  };
  page.on("requestfinished", ended);
  page.on("requestfailed", ended);
  return log;
}

async function quiet(log) {
  while (log.pending > 0) await new Promise((resolve) => setTimeout(resolve, 10));
}

/** Settings › General with nothing still loading: where every visit starts. */
async function toQuietPage(side) {
  await navTo(side.page, "Settings");
  await side.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "General" }).click();
  await side.page.locator(".page-scroll").first().waitFor({ timeout: WAIT_MS });
  await pageSettled(side.page, WAIT_MS);
  await quiet(side.log);
}

/**
 * One visit: from the first input the page receives after `act` until `selector` matches, on the
 * page's clock; and the commands sent and reply bytes until every command has answered.
 */
async function visit(side, act, selector) {
  const { page, log } = side;
  await page.evaluate(() => {
    if (!window.__historyInput) {
      window.__historyInput = true;
      for (const type of ["pointerdown", "keydown"])
        addEventListener(type, (event) => (window.__inputAt ??= event.timeStamp), { capture: true });
    }
    window.__inputAt = null;
  });
  const sent = log.sent;
  const bytes = log.bytes;
  const start = performance.now();
  await act(page);
  const shown = await page.waitForFunction(
    (selector) => (document.querySelector(selector) !== null ? performance.now() : false),
    selector,
    { polling: "raf", timeout: WAIT_MS },
  );
  const driverMs = performance.now() - start;
  const at = await shown.jsonValue();
  const input = await page.evaluate(() => window.__inputAt);
  await quiet(log);
  return { ms: input === null ? driverMs : at - input, commands: log.sent - sent, bytes: log.bytes - bytes };
}

/** A step before the timed one: open the page `label` and wait for its `selector`. */
const opened = (label, selector) => async (p) => {
  await navTo(p, label);
  await p.locator(selector).first().waitFor();
};

/** The page cases: how to get there from the quiet page, and what shows that it stands. */
const PAGES = [
  { name: "home", what: "Home", act: (p) => navTo(p, "Home"), selector: ".home-courses li" },
  { name: "courses", what: "Courses", act: (p) => navTo(p, "Courses"), selector: ".course-row" },
  {
    name: "course",
    what: "a course page (this term's first course)",
    before: opened("Courses", ".course-row"),
    act: (p) => p.locator(".course-row", { hasText: "Course 1" }).first().click(),
    selector: ".figures .figure-value",
  },
  { name: "assignments", what: "Assignments", act: (p) => navTo(p, "Assignments"), selector: ".group .assignment-row" },
  { name: "grades", what: "Grades", act: (p) => navTo(p, "Grades"), selector: ".grade-tab .tab-grade" },
  { name: "calendar", what: "Calendar, month", act: (p) => navTo(p, "Calendar"), selector: ".month-cell .cal-pill" },
  {
    name: "week",
    what: "Calendar, the week view",
    before: opened("Calendar", ".month-cell .cal-pill"),
    act: (p) => p.getByRole("group", { name: "View" }).getByRole("button", { name: "Week" }).click(),
    selector: ".week-block",
  },
  { name: "planner", what: "Study planner", act: (p) => navTo(p, "Study planner"), selector: ".plan-day .session-card" },
  { name: "insights", what: "Insights", act: (p) => navTo(p, "Insights"), selector: ".insights-section .bar-slot" },
  { name: "materials", what: "Materials", act: (p) => navTo(p, "Materials"), selector: ".library-row" },
  { name: "flashcards", what: "Flashcards", act: (p) => navTo(p, "Flashcards"), selector: ".deck-row" },
  {
    name: "study-now",
    what: "“Study now” to the first card",
    before: opened("Flashcards", ".deck-row"),
    act: (p) => p.getByRole("button", { name: "Study now" }).click(),
    selector: ".flip-card",
  },
  { name: "focus", what: "Focus", act: (p) => navTo(p, "Focus"), selector: ".den-recent li, .den-card" },
  {
    name: "settings-data",
    what: "Settings › Data & backups",
    act: (p) => p.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Data & backups" }).click(),
    selector: ".backup-row, .settings-data",
  },
];

/** A data folder seeded with `size`, its program stopped (the file then holds everything). */
async function seededFolder(browser, size) {
  const data = freshDataDir();
  const s = await openApp(browser, data.dir);
  await s.onboard();
  await seedHistory(s, size);
  await s.close();
  return data;
}

async function openSide(browser, data) {
  const s = await openApp(browser, data.dir);
  await mainNav(s.page).waitFor({ timeout: WAIT_MS });
  return { ...s, log: commandLog(s.page) };
}

/** Milliseconds from the program's start until its first command (app_info) answers. */
async function firstAnswer(dataDir) {
  const start = performance.now();
  const app = await startHeadless(dataDir);
  for (;;) {
    try {
      const r = await fetch(`${app.origin}/ipc/app_info`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Quillbee-Token": app.token },
        body: "{}",
      });
      await r.text();
      if (r.ok) break;
    } catch {
      // Not listening yet.
    }
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
  const ms = performance.now() - start;
  await app.stop();
  return ms;
}

/** The web edition on `file` (the database's bytes) in a fresh context: Home, then Courses, and its heap. */
async function webVisit(browser, origin, file) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  try {
    const page = await context.newPage();
    const log = commandLog(page);
    await page.goto(`${origin}/get/`);
    await storeFile(page, file);
    await page.goto(`${origin}/app`);
    await mainNav(page).waitFor({ timeout: WAIT_MS });
    const side = { page, log };
    await toQuietPage(side);
    const home = await visit(side, (p) => navTo(p, "Home"), ".home-courses li");
    await toQuietPage(side);
    const courses = await visit(side, (p) => navTo(p, "Courses"), ".course-row");
    const cdp = await context.newCDPSession(page);
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    return { home: home.ms, courses: courses.ms, heapMb: usedSize / 1e6 };
  } finally {
    await context.close();
  }
}

/** The two sides in alternating order: which goes first changes every run. */
const order = (r) => (r % 2 ? ["years", "term"] : ["term", "years"]);

const browser = await launchChromium();
const broken = [];
try {
  console.log("Seeding one term and four years through the core…");
  const folders = { term: await seededFolder(browser, SIZES.term), years: await seededFolder(browser, SIZES.years) };
  const files = Object.fromEntries(Object.entries(folders).map(([k, d]) => [k, readFileSync(join(d.dir, "quillbee.sqlite3"))]));
  console.log(`  files: one term ${(files.term.length / 1e6).toFixed(1)} MB, four years ${(files.years.length / 1e6).toFixed(1)} MB`);
  console.log(`History figures, ${RUNS} runs each, alternating between the files (medians; spread in brackets)`);

  if (!ONLY || ONLY === "start") {
    const times = { term: [], years: [] };
    for (let r = 0; r < RUNS; r++) for (const k of order(r)) times[k].push(await firstAnswer(folders[k].dir));
    report("the headless shell's start to its first answer", times.term, times.years);
  }

  const sides = { term: await openSide(browser, folders.term), years: await openSide(browser, folders.years) };
  try {
    for (const c of PAGES) {
      if (ONLY && ONLY !== c.name) continue;
      const figures = { term: [], years: [] };
      try {
        for (let r = 0; r < RUNS; r++) {
          for (const k of order(r)) {
            const side = sides[k];
            await toQuietPage(side);
            if (c.before) {
              await c.before(side.page);
              await quiet(side.log);
            }
            figures[k].push(await visit(side, c.act, c.selector));
          }
        }
        const pick = (k, key, scale = 1) => figures[k].map((f) => f[key] / scale);
        report(`${c.what}: time to content`, pick("term", "ms"), pick("years", "ms"));
        report(`${c.what}: commands`, pick("term", "commands"), pick("years", "commands"), "commands");
        report(`${c.what}: reply bytes`, pick("term", "bytes", 1000), pick("years", "bytes", 1000), "kB");
      } catch (e) {
        // The other cases still run: one broken case must not hide the state of the rest.
        console.log(`  ${c.what}: BROKEN: ${String(e?.message ?? e).split("\n")[0]}`);
        broken.push(c.name);
      }
    }
  } finally {
    for (const side of Object.values(sides)) await side.close();
  }

  if (!ONLY || ONLY === "web-edition") {
    const build = buildWebEdition();
    const site = await serveStatic(build.dir);
    try {
      const web = { term: [], years: [] };
      for (let r = 0; r < RUNS; r++) for (const k of order(r)) web[k].push(await webVisit(browser, site.origin, files[k]));
      const pick = (k, key) => web[k].map((f) => f[key]);
      report("web edition: Home", pick("term", "home"), pick("years", "home"));
      report("web edition: Courses", pick("term", "courses"), pick("years", "courses"));
      report("web edition: script heap after Home and Courses", pick("term", "heapMb"), pick("years", "heapMb"), "MB");
    } catch (e) {
      console.log(`  web edition: BROKEN: ${String(e?.message ?? e).split("\n")[0]}`);
      broken.push("web-edition");
    } finally {
      await site.stop();
      build.remove();
    }
  }
  for (const d of Object.values(folders)) d.remove();
} finally {
  await browser.close();
}
reportEnd(broken, QUICK);
