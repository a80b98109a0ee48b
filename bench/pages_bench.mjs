#!/usr/bin/env node
// Page figures: how long each page takes to show a large amount of data in Chromium against the
// headless shell, from the click that opens it until the rows are on the page, on the page's own
// clock (from the press the page receives to the frame the rows are in). Prints the median and the
// spread of several runs; asserts nothing about the times. Each page adds its cases to PAGES.
//
//   node bench/pages_bench.mjs [--runs N] [--only NAME]
//   node bench/pages_bench.mjs --quick [--only NAME]
//   node bench/pages_bench.mjs --only NAME --profile DIR
//   node bench/pages_bench.mjs --only NAME --trace DIR
//
// Every case gets a data folder of its own; a run leaves the page (to Home) and opens it again, so
// the section mounts and reads afresh each time. `--quick` runs each case once on small data: a
// check that every case still reaches its end (the test suite runs it). A case that cannot reach its
// end is reported and the script exits with status 1 once the other cases have run.
//
// `--profile DIR` records the page's script over each timed span (Chromium's sampling profiler),
// writes it to DIR as a .cpuprofile that Chromium's developer tools open, and prints the functions
// that took the most time themselves. Profiling slows the page: its times are not figures.
// `--trace DIR` records Chromium's performance trace of each timed span instead (style, layout and
// paint as well as script), writes it to DIR as a .json trace, and prints the main thread's time by
// kind of work and the layouts that script forced before the frame that would have done them.
//
// Long lists draw only the rows near the screen; their rows carry the list's length in aria-setsize,
// so a list case waits for the first row of a list of that length and prints how many rows it drew.
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { performance } from "node:perf_hooks";
import { brotliCompressSync } from "node:zlib";
import { finishOnboarding, launchChromium, openApp } from "../web/tests/browser/support/app-page.mjs";
import { databaseAtVersion, nodeEngine } from "../web/tests/browser/support/older-file.mjs";
import { freshDataDir } from "../web/tests/browser/support/program.mjs";
import { buildWebEdition, serveStatic } from "../web/tests/browser/support/static-site.mjs";
import { storeFile } from "./browserStore.mjs";
import { median, option, pageSettled, reportEnd } from "./figures.mjs";
import { seedFlashcards } from "./seed/flashcards.mjs";
import { seedFocusHistory } from "./seed/focusHistory.mjs";
import { HEAVY_TERM, seedHeavyTerm as seedTerm, SMALL_TERM } from "./seed/heavyTerm.mjs";
import { fileFolder, seedLibrary } from "./seed/materials.mjs";

const QUICK = process.argv.includes("--quick");
const RUNS = QUICK ? 1 : Math.max(5, Number(option("--runs", 5)));
const ONLY = option("--only", null);
const PROFILE = option("--profile", null);
const TRACE = option("--trace", null);
/** How long one wait may take before the case counts as broken. */
const WAIT_MS = QUICK ? 60_000 : 120_000;

const SIZES = {
  heavy: {
    term: HEAVY_TERM,
    backups: 200,
    library: { materials: 2000, notes: 1000 },
    imports: { count: 200, bytes: 1024 * 1024 },
    deletedRows: 5000,
    quizzes: 300,
    focus: { sessions: 1000, rewards: 3000 },
    flashcards: { decks: 40, cards: 20_000, reviews: 100_000 },
    ratings: 200,
    webEdition: { courses: 8, assignments: 1200, notes: 2000 },
  },
  small: {
    term: SMALL_TERM,
    backups: 7,
    library: { materials: 20, notes: 10 },
    imports: { count: 2, bytes: 1024 },
    deletedRows: 30,
    quizzes: 6,
    focus: { sessions: 20, rewards: 60 },
    flashcards: { decks: 3, cards: 60, reviews: 200 },
    ratings: 3,
    webEdition: { courses: 3, assignments: 30, notes: 20 },
  },
};
const SIZE = QUICK ? SIZES.small : SIZES.heavy;
const BACKUPS = SIZE.backups;
const LIBRARY = SIZE.library;
const IMPORTS = SIZE.imports;
const DELETED_ROWS = SIZE.deletedRows;
const QUIZZES = SIZE.quizzes;
const QUESTIONS_PER_QUIZ = 10;
const ATTEMPTS_PER_QUIZ = 5;
const FOCUS_SESSIONS = SIZE.focus.sessions;
const REWARD_ROWS = SIZE.focus.rewards;
const FLASHCARDS = SIZE.flashcards;
const RATINGS = SIZE.ratings;

/** The term of the page cases: the heavy one, or a small one in quick mode. */
const seedHeavyTerm = (s) => seedTerm(s, SIZE.term);

const figure = (values, unit = "ms") => {
  if (unit !== "ms") return `median ${median(values)} ${unit}, spread ${Math.min(...values)}–${Math.max(...values)} (${values.length} runs)`;
  // Sub-millisecond figures (script time per rating) keep two decimals.
  const digits = median(values) < 10 ? 2 : 0;
  return `median ${median(values).toFixed(digits)} ms, spread ${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)} ms (${values.length} runs)`;
};

const entranceDone = (page) => pageSettled(page, WAIT_MS);

let profiles = 0;
/**
 * Runs `span` (one timed span on `page`) under the sampling profiler when --profile is given: writes
 * the profile and prints the ten functions with the most time of their own.
 */
/** When the running span's timer started (performance.now()), for the profile's command timeline. */
let spanStart = null;
function spanStarts() {
  spanStart = performance.now();
  return spanStart;
}

async function profiled(page, span) {
  await entranceDone(page);
  if (TRACE) return traced(page, span);
  if (!PROFILE) return span();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  await cdp.send("Profiler.start");
  const began = performance.now();
  spanStart = null;
  const commands = [];
  const sent = (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith("/ipc/")) commands.push({ request, name: path.slice(5), at: performance.now() - began });
  };
  const ended = (request) => {
    const c = commands.find((c) => c.request === request);
    if (c) c.ms = performance.now() - began - c.at;
  };
  page.on("request", sent);
  page.on("requestfinished", ended);
  try {
    return await span();
  } finally {
    page.off("request", sent);
    page.off("requestfinished", ended);
    const { profile } = await cdp.send("Profiler.stop");
    await cdp.detach();
    mkdirSync(PROFILE, { recursive: true });
    const file = join(PROFILE, `${ONLY ?? "case"}-${++profiles}.cpuprofile`);
    writeFileSync(file, JSON.stringify(profile));
    const own = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    profile.samples.forEach((id, i) => {
      const { functionName, url, lineNumber, columnNumber } = byId.get(id).callFrame;
      const key = `${functionName || "(anonymous)"} ${url.split("/").pop()}:${lineNumber + 1}:${columnNumber + 1}`;
      own.set(key, (own.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
    });
    const top = [...own].sort((a, b) => b[1] - a[1]).slice(0, 10);
    console.log(`    profile ${file}, ${(performance.now() - began).toFixed(0)} ms: ${top.map(([k, ms]) => `\n      ${ms.toFixed(1)} ms ${k}`).join("")}`);
    // Times from the span's own start (the timed click), not the profile's: the trial click before it
    // waits for the element and would shift every figure.
    const zero = spanStart ?? began;
    const timeline = commands.map((c) => `${c.name} at ${(c.at + began - zero).toFixed(0)} for ${c.ms?.toFixed(0) ?? "?"} ms`);
    console.log(`    commands (from the span's start): ${timeline.join(", ") || "none"}`);
  }
}

/** The main thread's work in a trace, by kind: what each kind of event took of its own. */
const TRACE_KINDS = {
  script: ["FunctionCall", "EvaluateScript", "v8.compile", "RunMicrotasks", "TimerFire", "FireAnimationFrame", "EventDispatch", "V8.GC_SCAVENGER", "MajorGC", "MinorGC"],
  style: ["UpdateLayoutTree", "RecalculateStyles", "ParseAuthorStyleSheet"],
  layout: ["Layout"],
  paint: ["PrePaint", "Paint", "Layerize", "UpdateLayer", "Commit", "PaintImage"],
};

let traces = 0;
/**
 * Runs `span` under Chromium's tracing: writes the trace and prints the renderer main thread's time
 * by kind (each event's own time, without the events nested in it) and every layout that script
 * forced, with the function that asked for it.
 */
async function traced(page, span) {
  const browser = page.context().browser();
  mkdirSync(TRACE, { recursive: true });
  const file = join(TRACE, `${ONLY ?? "case"}-${++traces}.json`);
  await browser.startTracing(page, {
    path: file,
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "disabled-by-default-devtools.timeline.stack", "v8.execute", "blink"],
  });
  try {
    return await span();
  } finally {
    // A moment past the span, so that the trace holds the frame that painted what it waited for.
    await page.waitForTimeout(250);
    await browser.stopTracing();
    const events = JSON.parse(readFileSync(file, "utf8")).traceEvents ?? [];
    const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain" && events.some((x) => x.pid === e.pid && x.name === "Layout"));
    const onMain = events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === "X" && typeof e.dur === "number").sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    const kindOf = new Map(Object.entries(TRACE_KINDS).flatMap(([kind, names]) => names.map((n) => [n, kind])));
    const own = new Map();
    const open = [];
    for (const e of onMain) {
      while (open.length && open.at(-1).ts + open.at(-1).dur <= e.ts) open.pop();
      const kind = kindOf.get(e.name);
      if (!kind) continue;
      const parent = open.findLast((p) => kindOf.has(p.name));
      if (parent) own.set(kindOf.get(parent.name), (own.get(kindOf.get(parent.name)) ?? 0) - e.dur / 1000);
      own.set(kind, (own.get(kind) ?? 0) + e.dur / 1000);
      open.push(e);
    }
    const forced = onMain.filter((e) => e.name === "Layout" && e.args?.beginData?.stackTrace?.length);
    const sizes = Object.keys(TRACE_KINDS).map((k) => `${k} ${(own.get(k) ?? 0).toFixed(1)} ms`).join(", ");
    console.log(`    trace ${file}: ${sizes}`);
    for (const e of forced) {
      const top = e.args.beginData.stackTrace[0];
      console.log(`      forced layout ${(e.dur / 1000).toFixed(1)} ms (${e.args.beginData.dirtyObjects ?? "?"} of ${e.args.beginData.totalObjects ?? "?"} objects) by ${top.functionName || "(anonymous)"} ${top.url.split("/").pop()}:${top.lineNumber}`);
    }
  }
}

/**
 * What a timed span does to start: a function is called; a locator is clicked. Playwright's click
 * first waits for its element to stand still (a section sliding in, a dialog's spring), pausing up
 * to half a second between its tries, and that wait is not the page's: the element is made ready
 * for the click (a trial click) before the clock starts.
 */
async function starter(act) {
  if (typeof act === "function") return act;
  await act.click({ trial: true });
  return () => act.click();
}

/**
 * One timed span, on the page's own clock: from the first input event `act` makes the page receive
 * (a press of the mouse or a key, or the text a fill puts in) to the frame in which `done(arg)` first
 * holds. Playwright's click checks its element over several frames before it presses the mouse, and
 * a span timed from the call would hold those 20 to 60 ms; they are reported beside each case
 * instead (`driverLead`). An act the page sees no input of (a navigation) is timed from its call.
 */
async function spanUntil(page, act, done, arg) {
  const begin = await starter(act);
  await page.evaluate(() => {
    // One listener per document, in the capture phase so that no handler of the page can hide the event.
    if (!window.__spanInputListening) {
      window.__spanInputListening = true;
      const first = (event) => {
        window.__spanInput ??= event.timeStamp;
      };
      for (const type of ["pointerdown", "keydown", "input"]) addEventListener(type, first, { capture: true });
    }
    window.__spanInput = null;
  });
  const start = spanStarts();
  await begin();
  // The page's clock is read in the frame the condition first holds: the condition's own source
  // wrapped in a function that answers that time (Playwright sends a function's source to the page).
  const doneAt = new Function("arg", `return (${done.toString()})(arg) ? performance.now() : false;`);
  const ended = await page.waitForFunction(doneAt, arg, { polling: "raf", timeout: WAIT_MS });
  const driverMs = performance.now() - start;
  const pageEnd = await ended.jsonValue();
  const input = await page.evaluate(() => window.__spanInput ?? null);
  if (input === null || typeof pageEnd !== "number") return driverMs;
  const ms = pageEnd - input;
  driverLead.push(driverMs - ms);
  return ms;
}

/** Per case: how much longer each span was from the driver's call than on the page's clock. */
let driverLead = [];

/** Milliseconds from `act` until the page holds exactly `count` elements matching `selector`. */
async function timed(page, act, selector, count) {
  return profiled(page, async () => {
    // A function, not source text: the app page's policy allows no string evaluation.
    return spanUntil(page, act, ({ selector, count }) => document.querySelectorAll(selector).length === count, { selector, count });
  });
}

/**
 * Milliseconds from `act` until the list of `selector` rows shows its first rows for `total` items
 * (its rows say the length in aria-setsize; none stay when `total` is 0), and how many rows it drew.
 */
async function timedRows(page, act, selector, total) {
  return profiled(page, async () => {
    const ms = await spanUntil(
      page,
      act,
      ({ selector, total }) => {
        if (total === 0) return document.querySelector(selector) === null;
        if (document.querySelector(`${selector}[aria-setsize="${total}"]`) !== null) return true;
        // A list that draws every row (an older build, for figures side by side) says no length.
        const rows = document.querySelectorAll(selector);
        return rows.length === total && !rows[0].hasAttribute("aria-setsize");
      },
      { selector, total },
    );
    return { ms, drawn: await page.locator(selector).count() };
  });
}

/** Runs a list case RUNS times: its times, and the rows drawn on the last run. */
function listFigures(what, times, drawn) {
  return [
    [what, times],
    [`${what}: rows drawn`, drawn, "rows"],
  ];
}

/**
 * Milliseconds from `act` until `selector` matches at least one element, and the number of commands
 * the page sent to the headless shell meanwhile (each is one request to its /ipc/ path).
 */
async function timedContent(page, act, selector) {
  return profiled(page, async () => {
    let commands = 0;
    let pending = 0;
    const isCommand = (request) => new URL(request.url()).pathname.startsWith("/ipc/");
    const sent = (request) => {
      if (!isCommand(request)) return;
      commands += 1;
      pending += 1;
    };
    const ended = (request) => {
      if (isCommand(request)) pending -= 1;
    };
    page.on("request", sent);
    page.on("requestfinished", ended);
    page.on("requestfailed", ended);
    try {
      const ms = await spanUntil(page, act, (selector) => document.querySelector(selector) !== null, selector);
      // Commands still answering when the content stood are part of what the page asked for.
      while (pending > 0) await new Promise((resolve) => setTimeout(resolve, 10));
      return { ms, commands };
    } finally {
      page.off("request", sent);
      page.off("requestfinished", ended);
      page.off("requestfailed", ended);
    }
  });
}

/** Runs `measure` RUNS times and gives its times and command counts as two figure lines. */
async function pageFigures(what, measure) {
  const ms = [];
  const commands = [];
  for (let r = 0; r < RUNS; r++) {
    const figure = await measure();
    ms.push(figure.ms);
    commands.push(figure.commands);
  }
  return [
    [`${what}: time to content`, ms],
    [`${what}: commands sent`, commands, "commands"],
  ];
}

const TERM_NAME = QUICK ? "a small term" : "a heavy term";
const HEAVY = `${SIZE.term.courses} courses, ${SIZE.term.assignments} assignments, ${SIZE.term.events} events, ${SIZE.term.sessions} study sessions`;

const mainNav = (page) => page.getByRole("navigation", { name: "Main" });
const goHome = (page) => mainNav(page).getByRole("button", { name: /^Home\b/ }).click();
const openSettingsSection = async (page, label) => {
  await mainNav(page).getByRole("button", { name: /^Settings\b/ }).click();
  await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: label }).click();
};

/** Soft-deleted rows spread over the ten tables of Recently deleted. */
async function seedDeleted(s, total) {
  const per = Math.ceil(total / 10);
  const deleted = "strftime('%Y-%m-%dT%H:%M:%SZ','now', '-' || i || ' minutes')";
  const tables = {
    courses: ["name", null],
    assignments: ["title", null],
    events: ["title", "start_at"],
    study_sessions: ["title", null],
    notes: ["title", null],
    materials: ["title", null],
    flashcard_decks: ["title", null],
    quizzes: ["title", null],
    study_guides: ["title", "body"],
    goals: ["title", null],
  };
  for (const [table, [titleColumn, extra]] of Object.entries(tables)) {
    const columns = [titleColumn, ...(extra ? [extra] : []), "deleted_at"].join(", ");
    const values = [`'${table} ' || i`, ...(extra ? ["'2026-03-02T09:00'"] : []), deleted].join(", ");
    await s.sql(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${per}) INSERT INTO ${table} (${columns}) SELECT ${values} FROM n`,
    );
  }
}

/** Quizzes with questions over twenty topics and attempts that answer about half of them right. */
async function seedQuizzes(s) {
  const n = (limit) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${limit})`;
  await s.sql(`${n(QUIZZES)} INSERT INTO quizzes (title) SELECT 'Quiz ' || i FROM n`);
  await s.sql(
    `${n(QUESTIONS_PER_QUIZ)} INSERT INTO quiz_questions (quiz_id, prompt, choices, answer_index, topic, sort_order)
     SELECT q.id, 'Question ' || i, '["a","b","c","d"]', i % 4, 'Topic ' || ((q.id + i) % 20), i - 1 FROM quizzes q, n`,
  );
  const answers = `'[' || ${Array.from({ length: QUESTIONS_PER_QUIZ }, (_, k) => `((q.id + i + ${k}) % 2 * ${(k + 1) % 4})`).join(" || ',' || ")} || ']'`;
  await s.sql(
    `${n(ATTEMPTS_PER_QUIZ)} INSERT INTO quiz_attempts (quiz_id, score, total, answers)
     SELECT q.id, (q.id + i) % ${QUESTIONS_PER_QUIZ + 1}, ${QUESTIONS_PER_QUIZ}, ${answers} FROM quizzes q, n`,
  );
}

/** The page's script time so far, in milliseconds (Chromium's own tally of time spent running script). */
async function scriptMs(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "ScriptDuration").value * 1000;
}

/** Resolves in the page once the review's progress label differs from `label`. */
function progressMoves(page, label) {
  return page.evaluate(
    (label) =>
      new Promise((resolve) => {
        const moved = () => document.querySelector(".review-bar")?.getAttribute("aria-label") !== label;
        if (moved()) return resolve();
        const observer = new MutationObserver(() => {
          if (moved()) {
            observer.disconnect();
            resolve();
          }
        });
        observer.observe(document.body, { subtree: true, childList: true, attributes: true });
      }),
    label,
  );
}

/**
 * One review session of `count` ratings of Good: for each, the script time the page spent from the
 * key press until the next card showed (the wait for the core's reply is not script time), and the
 * wall time of the same span.
 */
async function rateCards(page, count) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const script = [];
  const wall = [];
  const ratings = page.getByRole("group", { name: "How well did you remember?" });
  for (let i = 0; i < count; i++) {
    await page.keyboard.press("Space");
    await ratings.waitFor();
    const label = await page.locator(".review-bar").getAttribute("aria-label");
    const before = await scriptMs(cdp);
    const start = performance.now();
    await page.keyboard.press("3");
    await progressMoves(page, label);
    wall.push(performance.now() - start);
    script.push((await scriptMs(cdp)) - before);
  }
  await cdp.detach();
  return { script, wall };
}

async function withApp(browser, body) {
  const data = freshDataDir();
  const s = await openApp(browser, data.dir);
  try {
    await s.onboard();
    return await body(s, data.dir);
  } finally {
    await s.close();
    data.remove();
  }
}

/** Milliseconds from `act` until the page holds at least one element matching `selector`; and how many. */
async function timedFirst(page, act, selector) {
  return profiled(page, async () => {
    return spanUntil(page, act, (selector) => document.querySelectorAll(selector).length > 0, selector);
  });
}

/**
 * The Assignments page's own rows. Home's list of what is due soon draws the same rows, and a wait
 * for any of them could end at the first frame after the click, with Home still on the page.
 */
const ASSIGNMENTS_PAGE_ROW = ".group .assignment-row";
const HEAVY_COURSES = SIZE.webEdition.courses;
const HEAVY_ASSIGNMENTS = SIZE.webEdition.assignments;
/** Notes that bring the file to about 20 MB: 2,000 of 10,000 characters. */
const HEAVY_NOTES = SIZE.webEdition.notes;

/** A heavy term: courses, assignments due over the coming weeks, and long notes. */
const HEAVY_TERM_SQL = [
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${HEAVY_COURSES})
   INSERT INTO courses (code, name) SELECT 'HVY ' || (100 + i), 'Heavy course ' || i FROM n`,
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${HEAVY_ASSIGNMENTS})
   INSERT INTO assignments (course_id, title, due_date) SELECT 1 + i % ${HEAVY_COURSES}, 'Assignment ' || i, date('now', '+' || (i % 60) || ' days') FROM n`,
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${HEAVY_NOTES})
   INSERT INTO notes (course_id, title, body) SELECT 1 + i % ${HEAVY_COURSES}, 'Note ' || i, hex(randomblob(5000)) FROM n`,
];

/** The heavy term as a database file at schema version 3, made with the page's own engine in node. */
async function heavyTermFileAtVersion3() {
  const sqlite3 = await nodeEngine();
  const db = databaseAtVersion(sqlite3, 3);
  for (const sql of HEAVY_TERM_SQL.slice(0, 2)) db.exec(sql);
  // The notes table changes in no later step, so the heavy rows can go in before the update.
  db.exec(HEAVY_TERM_SQL[2]);
  const bytes = sqlite3.capi.sqlite3_js_db_export(db);
  db.close();
  return bytes;
}

/** The brotli size of every file of the built interface, and of each page's own chunk. */
function bundleSizes(dir) {
  const walk = (d) => readdirSync(d).flatMap((n) => (statSync(join(d, n)).isDirectory() ? walk(join(d, n)) : [join(d, n)]));
  const sizes = walk(dir).map((file) => [relative(dir, file), brotliCompressSync(readFileSync(file)).length]);
  return { total: sizes.reduce((sum, [, n]) => sum + n, 0), sizes };
}

const PAGES = [
  {
    name: "calendar",
    title: `Calendar on ${TERM_NAME} (${HEAVY})`,
    async run(browser) {
      return withApp(browser, async (s) => {
        await seedHeavyTerm(s);
        const calendar = () => mainNav(s.page).getByRole("button", { name: /^Calendar\b/ }).click();
        const month = await pageFigures("month view", async () => {
          await goHome(s.page);
          return timedContent(s.page, calendar, ".month-cell .cal-pill");
        });
        const week = await pageFigures("week view", async () => {
          await goHome(s.page);
          await calendar();
          await s.page.locator(".month-cell .cal-pill").first().waitFor();
          return timedContent(s.page, s.page.getByRole("group", { name: "View" }).getByRole("button", { name: "Week" }), ".week-block");
        });
        return [...month, ...week];
      });
    },
  },
  {
    name: "home",
    title: `Home on ${TERM_NAME} (${HEAVY})`,
    async run(browser) {
      return withApp(browser, async (s) => {
        await seedHeavyTerm(s);
        // The courses are read once at start: start again so Home knows the seeded ones.
        await s.page.reload();
        await mainNav(s.page).waitFor();
        const courses = () => mainNav(s.page).getByRole("button", { name: /^Courses\b/ }).click();
        // Home's content stands once the cards below the day have their rows.
        return pageFigures("home", async () => {
          await courses();
          return timedContent(s.page, () => goHome(s.page), ".home-courses li");
        });
      });
    },
  },
  {
    name: "insights",
    title: `Insights, 12-week range, on ${TERM_NAME} (${HEAVY})`,
    async run(browser) {
      return withApp(browser, async (s) => {
        await seedHeavyTerm(s);
        const insights = () => mainNav(s.page).getByRole("button", { name: /^Insights\b/ }).click();
        return pageFigures("insights (12 weeks)", async () => {
          await goHome(s.page);
          return timedContent(s.page, insights, ".insights-section .bar-slot");
        });
      });
    },
  },
  {
    name: "planner",
    title: `Study planner on ${TERM_NAME} (${HEAVY})`,
    async run(browser) {
      return withApp(browser, async (s) => {
        await seedHeavyTerm(s);
        const planner = () => mainNav(s.page).getByRole("button", { name: /^Study planner\b/ }).click();
        return pageFigures("planner", async () => {
          await goHome(s.page);
          return timedContent(s.page, planner, ".plan-day .session-card");
        });
      });
    },
  },
  {
    name: "web-edition",
    title: `The web edition: a ${HEAVY_NOTES}-note, ${HEAVY_ASSIGNMENTS}-assignment database (about 20 MB) in the browser, beside the desktop core`,
    async run(browser) {
      const build = buildWebEdition();
      const site = await serveStatic(build.dir);
      const file = await heavyTermFileAtVersion3();
      console.log(`  the file: ${(file.length / 1e6).toFixed(1)} MB at version 3`);
      const { total, sizes } = bundleSizes(build.dir);
      console.log(`  interface, brotli: ${total} bytes in all (aim: below 864,171)`);
      for (const [path, n] of sizes.filter(([p]) => p.endsWith(".js") || p.endsWith(".wasm")).sort((a, b) => b[1] - a[1])) {
        console.log(`    ${path}: ${n}`);
      }
      const open = [];
      const firstCourses = [];
      const firstAssignments = [];
      const courses = [];
      const assignments = [];
      const coursesButton = (page) => mainNav(page).getByRole("button", { name: /^Courses\b/ });
      const assignmentsButton = (page) => mainNav(page).getByRole("button", { name: /^Assignments\b/ });
      try {
        // Each run opens the file in a fresh browser context and visits each page once there: the
        // open, and a first visit with its page's script still to load and the onboarding's save
        // of the whole file on its way.
        let loaded = null;
        for (let r = 0; r < RUNS; r++) {
          const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
          const page = await context.newPage();
          await page.goto(`${site.origin}/get/`);
          await storeFile(page, file);
          // A file without a finished first start opens on the onboarding's first step.
          open.push(await timed(page, () => page.goto(`${site.origin}/app`), ".onboarding-flow, nav[aria-label='Main']", 1));
          if (await page.locator(".onboarding-flow").count()) await finishOnboarding(page);
          await mainNav(page).waitFor();
          firstCourses.push(await timed(page, coursesButton(page), ".course-row", HEAVY_COURSES));
          await goHome(page);
          firstAssignments.push(await timedFirst(page, assignmentsButton(page), ASSIGNMENTS_PAGE_ROW));
          if (r < RUNS - 1) await context.close();
          else loaded = { context, page };
        }
        // Then, as the desktop's figures are taken, repeated visits in the one loaded page.
        const { page } = loaded;
        for (let r = 0; r < RUNS; r++) {
          await goHome(page);
          courses.push(await timed(page, coursesButton(page), ".course-row", HEAVY_COURSES));
          await goHome(page);
          assignments.push(await timedFirst(page, assignmentsButton(page), ASSIGNMENTS_PAGE_ROW));
        }
        await loaded.context.close();
      } finally {
        await site.stop();
        build.remove();
      }
      const desktopCourses = [];
      const desktopAssignments = [];
      await withApp(browser, async (s) => {
        for (const sql of HEAVY_TERM_SQL) await s.sql(sql);
        // Rows written past the page's data layer reach it on the next start.
        await s.page.reload();
        await mainNav(s.page).waitFor();
        for (let r = 0; r < RUNS; r++) {
          await goHome(s.page);
          desktopCourses.push(await timed(s.page, mainNav(s.page).getByRole("button", { name: /^Courses\b/ }), ".course-row", HEAVY_COURSES));
          await goHome(s.page);
          desktopAssignments.push(await timedFirst(s.page, mainNav(s.page).getByRole("button", { name: /^Assignments\b/ }), ASSIGNMENTS_PAGE_ROW));
        }
      });
      return [
        ["web: open and migrate from IndexedDB (version 3 to 6) until the app shows", open],
        ["web: Courses page, first visit in a fresh browser context", firstCourses],
        ["web: Courses page, repeated visits in one loaded page", courses],
        ["desktop core: Courses page, repeated visits in one loaded page", desktopCourses],
        ["web: Assignments page (first rows), first visit in a fresh browser context", firstAssignments],
        ["web: Assignments page (first rows), repeated visits in one loaded page", assignments],
        ["desktop core: Assignments page (first rows), repeated visits in one loaded page", desktopAssignments],
      ];
    },
  },
  {
    name: "settings-data",
    title: `Settings › Data & backups with ${BACKUPS} backups`,
    async run(browser) {
      return withApp(browser, async (s) => {
        for (let i = 0; i < BACKUPS; i++) await s.call("backup_create", { reason: "manual" });
        const open = [];
        const all = [];
        let drawn = [];
        for (let r = 0; r < RUNS; r++) {
          await goHome(s.page);
          // Settings opens on its first section before the timer starts: the figure is the section's
          // own. (Timed from the sidebar, it would also hold the wait for the page's entrance
          // animation to settle before the second click could land.)
          await openSettingsSection(s.page, "General");
          const dataSection = s.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Data & backups" });
          await dataSection.waitFor();
          open.push((await timedRows(s.page, dataSection, ".backup-row", 5)).ms);
          const shown = await timedRows(s.page, s.page.getByRole("button", { name: `Show all ${BACKUPS}` }), ".backup-row", BACKUPS);
          all.push(shown.ms);
          drawn = [shown.drawn];
        }
        return [
          ["open the section (first 5 rows)", open],
          ...listFigures(`“Show all ${BACKUPS}”`, all, drawn),
        ];
      });
    },
  },
  {
    name: "settings-trash",
    title: `Settings › Recently deleted with ${DELETED_ROWS} deleted rows`,
    async run(browser) {
      return withApp(browser, async (s) => {
        const open = [];
        const purge = [];
        let drawn = [];
        for (let r = 0; r < RUNS; r++) {
          await seedDeleted(s, DELETED_ROWS);
          await goHome(s.page);
          // As for Data & backups: Settings is open on its first section before the timer starts.
          await openSettingsSection(s.page, "General");
          const trash = s.page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Recently deleted" });
          await trash.waitFor();
          const opened = await timedRows(s.page, trash, ".trash-row", DELETED_ROWS);
          open.push(opened.ms);
          drawn = [opened.drawn];
          // A plain selector: a role query would weigh the accessible names of all the rows.
          await s.page.locator(".settings-footer-row button", { hasText: "Delete all permanently…" }).click();
          // Includes the pre-delete backup, the one transaction and the list read again.
          purge.push(
            (
              await timedRows(
                s.page,
                s.page.getByRole("dialog").getByRole("button", { name: "Delete permanently" }),
                ".trash-row",
                0,
              )
            ).ms,
          );
        }
        return [
          ...listFigures(`open the section (${DELETED_ROWS} rows)`, open, drawn),
          [`“Delete all permanently” (${DELETED_ROWS} items)`, purge],
        ];
      });
    },
  },
  {
    name: "materials",
    title: `Materials with ${LIBRARY.materials} materials and ${LIBRARY.notes} notes; ${IMPORTS.count} files of 1 MB imported`,
    async run(browser) {
      return withApp(browser, async (s, dataDir) => {
        const total = await seedLibrary(s, LIBRARY);
        const files = fileFolder(IMPORTS.count, IMPORTS.bytes);
        const open = [];
        const notes = [];
        const search = [];
        const imports = [];
        let drawn = [];
        let notesDrawn = [];
        try {
          for (let r = 0; r < RUNS; r++) {
            await goHome(s.page);
            const opened = await timedRows(s.page, mainNav(s.page).getByRole("button", { name: /^Materials\b/ }), ".library-row", total);
            open.push(opened.ms);
            drawn = [opened.drawn];
            const chip = await timedRows(s.page, s.page.locator(".library-chips button", { hasText: "Notes" }), ".library-row", LIBRARY.notes);
            notes.push(chip.ms);
            notesDrawn = [chip.drawn];
            // Each step starts from a page that has finished the one before.
            await timedRows(s.page, s.page.locator(".library-chips button", { hasText: "All" }), ".library-row", total);
            // Only the last material holds this text ("Material 1999" of 2,000).
            // A plain selector: a label query would weigh the accessible names of all the rows.
            const field = s.page.locator('.library-search input[aria-label="Search"]');
            search.push((await timedRows(s.page, () => field.fill(`l ${LIBRARY.materials - 1}`), ".library-row", 1)).ms);
            await timedRows(s.page, () => field.fill(""), ".library-row", total);
            // The core's copies only: the command the Add files button sends, once per file.
            const start = performance.now();
            for (const path of files.paths) await s.call("material_import", { src: path });
            imports.push(performance.now() - start);
            const stored = join(dataDir, "Materials");
            for (const name of readdirSync(stored)) rmSync(join(stored, name));
          }
        } finally {
          files.remove();
        }
        return [
          ...listFigures(`open the page (${total} rows)`, open, drawn),
          ...listFigures(`“Notes” chip (${LIBRARY.notes} rows)`, notes, notesDrawn),
          ["search narrowing to one row", search],
          [`import ${IMPORTS.count} files of 1 MB through the core`, imports],
        ];
      });
    },
  },
  {
    name: "assistant",
    title: `Study assistant with ${QUIZZES} quizzes, ${QUIZZES * QUESTIONS_PER_QUIZ} questions and ${QUIZZES * ATTEMPTS_PER_QUIZ} attempts`,
    async run(browser) {
      return withApp(browser, async (s) => {
        await seedQuizzes(s);
        const openAssistant = () => mainNav(s.page).getByRole("button", { name: /^Study assistant\b/ }).click();
        const create = [];
        const quizzes = [];
        let drawn = [];
        for (let r = 0; r < RUNS; r++) {
          await goHome(s.page);
          // Create reads the accuracy of every topic over all attempts for its "Topics to revisit".
          create.push(await timed(s.page, openAssistant, ".assistant-create .chip.red, .assistant-create .chip.amber", 5));
          const tab = await timedRows(s.page, s.page.getByRole("tab", { name: "Quizzes" }), ".quiz-row", QUIZZES);
          quizzes.push(tab.ms);
          drawn = [tab.drawn];
        }
        return [
          ["open Create (topic accuracy over every attempt)", create],
          ...listFigures(`the Quizzes tab (${QUIZZES} rows)`, quizzes, drawn),
        ];
      });
    },
  },
  {
    name: "focus",
    title: `Focus page with the den on ${TERM_NAME}, ${FOCUS_SESSIONS} finished focus sessions and ${REWARD_ROWS} reward rows`,
    async run(browser) {
      return withApp(browser, async (s) => {
        await seedHeavyTerm(s);
        await seedFocusHistory(s, { sessions: FOCUS_SESSIONS, rewards: REWARD_ROWS });
        await s.page.reload();
        await mainNav(s.page).waitFor();
        const open = [];
        const badges = [];
        for (let r = 0; r < RUNS; r++) {
          await goHome(s.page);
          // The page is shown once the den lists its recent bones (six rows) under the hats.
          open.push(await timed(s.page, mainNav(s.page).getByRole("button", { name: /^Focus\b/ }), ".den-recent li", 6));
          // Plain selectors: a role query would weigh the accessible names of the whole page.
          badges.push(await timed(s.page, s.page.locator(".den-chips button", { hasText: "Badges" }), ".den-card.badge", 12));
          await s.page.locator(".den-chips button", { hasText: "Hats" }).click();
        }
        return [
          ["open the page (timer set-up, den and recent bones)", open],
          ["switch the shop to the badges", badges],
        ];
      });
    },
  },
  {
    name: "flashcards",
    title: `Flashcards with ${FLASHCARDS.decks} decks, ${FLASHCARDS.cards} cards and ${FLASHCARDS.reviews} reviews`,
    async run(browser) {
      return withApp(browser, async (s) => {
        await seedFlashcards(s, FLASHCARDS);
        const open = [];
        const queue = [];
        for (let r = 0; r < RUNS; r++) {
          await goHome(s.page);
          open.push(await timed(s.page, mainNav(s.page).getByRole("button", { name: /^Flashcards\b/ }), ".deck-row", FLASHCARDS.decks));
          // From the click to the first card: the queue's reads in the core and the card's first render.
          queue.push(await timed(s.page, s.page.getByRole("button", { name: "Study now" }), ".flip-card", 1));
        }
        const { script, wall } = await rateCards(s.page, RATINGS);
        return [
          [`open the page (${FLASHCARDS.decks} deck rows)`, open],
          ["“Study now” until the first card (builds the review queue)", queue],
          [`a rating, script time until the next card (${RATINGS} ratings)`, script],
          [`a rating, wall time until the next card (${RATINGS} ratings)`, wall],
        ];
      });
    },
  },
];

const browser = await launchChromium();
const broken = [];
try {
  for (const p of PAGES) {
    if (ONLY && p.name !== ONLY) continue;
    console.log(p.title);
    try {
      driverLead = [];
      for (const [what, values, unit] of await p.run(browser)) console.log(`  ${what}: ${figure(values, unit)}`);
      if (driverLead.length > 0) console.log(`  not counted above, the driver's lead before the page saw each input: ${figure(driverLead)}`);
    } catch (e) {
      // The other cases still run: one broken case must not hide the state of the rest.
      console.log(`  BROKEN: ${String(e?.message ?? e).split("\n")[0]}`);
      broken.push(p.name);
    }
  }
} finally {
  await browser.close();
}
reportEnd(broken, QUICK);
