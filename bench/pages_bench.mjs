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
import { seedFlashcards } from "./seed/flashcards.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const RUNS = Math.max(5, Number(option("--runs", 5)));
const ONLY = option("--only", null);

const BACKUPS = 200;
const DELETED_ROWS = 5000;
const FLASHCARDS = { decks: 40, cards: 20_000, reviews: 100_000 };
const RATINGS = 200;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const figure = (values) => {
  // Sub-millisecond figures (script time per rating) keep two decimals.
  const digits = median(values) < 10 ? 2 : 0;
  return `median ${median(values).toFixed(digits)} ms, spread ${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)} ms (${values.length} runs)`;
};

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
    return await body(s);
  } finally {
    await s.close();
    data.remove();
  }
}

const PAGES = [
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
          open.push(await timed(s.page, () => mainNav(s.page).getByRole("button", { name: /^Flashcards\b/ }).click(), ".deck-row", FLASHCARDS.decks));
          // From the click to the first card: the queue's reads in the core and the card's first render.
          queue.push(await timed(s.page, () => s.page.getByRole("button", { name: "Study now" }).click(), ".flip-card", 1));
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
try {
  for (const p of PAGES) {
    if (ONLY && p.name !== ONLY) continue;
    console.log(p.title);
    for (const [what, values] of await p.run(browser)) console.log(`  ${what}: ${figure(values)}`);
  }
} finally {
  await browser.close();
}
