#!/usr/bin/env node
// Page figures: how long each page takes to show a large amount of data in Chromium against the
// headless shell, from the click that opens it until the rows are on the page. Prints the median and
// the spread of several runs; asserts nothing. Each page adds its cases to PAGES.
//
//   node bench/pages_bench.mjs [--runs N] [--only NAME]
//
// Every case gets a data folder of its own; a run leaves the page (to Home) and opens it again, so
// the section mounts and reads afresh each time.
import { performance } from "node:perf_hooks";
import { launchChromium, openApp } from "../web/tests/browser/support/app-page.mjs";
import { freshDataDir } from "../web/tests/browser/support/program.mjs";
import { HEAVY_TERM, seedHeavyTerm } from "./seed/heavyTerm.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const RUNS = Math.max(5, Number(option("--runs", 5)));
const ONLY = option("--only", null);

const BACKUPS = 200;
const DELETED_ROWS = 5000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const figure = (values, unit = "ms") =>
  unit === "ms"
    ? `median ${median(values).toFixed(0)} ms, spread ${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms (${values.length} runs)`
    : `median ${median(values)} ${unit}, spread ${Math.min(...values)}–${Math.max(...values)} (${values.length} runs)`;

/** Milliseconds from `act` until the page holds exactly `count` elements matching `selector`. */
async function timed(page, act, selector, count) {
  const start = performance.now();
  await act();
  // A function, not source text: the app page's policy allows no string evaluation.
  await page.waitForFunction(({ selector, count }) => document.querySelectorAll(selector).length === count, { selector, count }, {
    polling: "raf",
    timeout: 120_000,
  });
  return performance.now() - start;
}

/**
 * Milliseconds from `act` until `selector` matches at least one element, and the number of commands
 * the page sent to the headless shell meanwhile (each is one request to its /ipc/ path).
 */
async function timedContent(page, act, selector) {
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
    const start = performance.now();
    await act();
    await page.waitForFunction((selector) => document.querySelector(selector) !== null, selector, { polling: "raf", timeout: 120_000 });
    const ms = performance.now() - start;
    // Commands still answering when the content stood are part of what the page asked for.
    while (pending > 0) await new Promise((resolve) => setTimeout(resolve, 10));
    return { ms, commands };
  } finally {
    page.off("request", sent);
    page.off("requestfinished", ended);
    page.off("requestfailed", ended);
  }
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

const HEAVY = `${HEAVY_TERM.courses} courses, ${HEAVY_TERM.assignments} assignments, ${HEAVY_TERM.events} events, ${HEAVY_TERM.sessions} study sessions`;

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

async function withApp(browser, body) {
  const data = freshDataDir();
  const s = await openApp(browser, data.dir);
  try {
    await s.onboard();
    return await body(s);
  } finally {
    await s.close();
    data.remove();
  }
}

const PAGES = [
  {
    name: "calendar",
    title: `Calendar on a heavy term (${HEAVY})`,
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
          return timedContent(s.page, () => s.page.getByRole("group", { name: "View" }).getByRole("button", { name: "Week" }).click(), ".week-block");
        });
        return [...month, ...week];
      });
    },
  },
  {
    name: "planner",
    title: `Study planner on a heavy term (${HEAVY})`,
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
    name: "settings-data",
    title: `Settings › Data & backups with ${BACKUPS} backups`,
    async run(browser) {
      return withApp(browser, async (s) => {
        for (let i = 0; i < BACKUPS; i++) await s.call("backup_create", { reason: "manual" });
        const open = [];
        const all = [];
        for (let r = 0; r < RUNS; r++) {
          await goHome(s.page);
          open.push(await timed(s.page, () => openSettingsSection(s.page, "Data & backups"), ".backup-row", 5));
          all.push(
            await timed(s.page, () => s.page.getByRole("button", { name: `Show all ${BACKUPS}` }).click(), ".backup-row", BACKUPS),
          );
        }
        return [
          ["open the section (first 5 rows)", open],
          [`“Show all ${BACKUPS}”`, all],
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
        for (let r = 0; r < RUNS; r++) {
          await seedDeleted(s, DELETED_ROWS);
          await goHome(s.page);
          open.push(await timed(s.page, () => openSettingsSection(s.page, "Recently deleted"), ".trash-row", DELETED_ROWS));
          // A plain selector: a role query would weigh the accessible names of all the rows.
          await s.page.locator(".settings-footer-row button", { hasText: "Delete all permanently…" }).click();
          // Includes the pre-delete backup, the one transaction and the list read again.
          purge.push(
            await timed(
              s.page,
              () => s.page.getByRole("dialog").getByRole("button", { name: "Delete permanently" }).click(),
              ".trash-row", 0,
            ),
          );
        }
        return [
          [`open the section (${DELETED_ROWS} rows)`, open],
          [`“Delete all permanently” (${DELETED_ROWS} items)`, purge],
        ];
      });
    },
  },
];

const browser = await launchChromium();
try {
  for (const p of PAGES) {
    if (ONLY && p.name !== ONLY) continue;
    console.log(p.title);
    for (const [what, values, unit] of await p.run(browser)) console.log(`  ${what}: ${figure(values, unit)}`);
  }
} finally {
  await browser.close();
}
