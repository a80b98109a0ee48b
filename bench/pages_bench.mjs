#!/usr/bin/env node
// Page figures: how long each page takes to show a large amount of data in Chromium against the
// headless shell, from the click that opens it until the rows are on the page. Prints the median and
// the spread of several runs; asserts nothing. Each page adds its cases to PAGES.
//
//   node bench/pages_bench.mjs [--runs N] [--only NAME]
//
// Every case gets a data folder of its own; a run leaves the page (to Home) and opens it again, so
// the section mounts and reads afresh each time.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { join, relative } from "node:path";
import { performance } from "node:perf_hooks";
import { pathToFileURL } from "node:url";
import { brotliCompressSync } from "node:zlib";
import { launchChromium, openApp } from "../web/tests/browser/support/app-page.mjs";
import { freshDataDir, WEB_DIR } from "../web/tests/browser/support/program.mjs";
import { buildWebEdition, serveStatic } from "../web/tests/browser/support/static-site.mjs";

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
const figure = (values) =>
  `median ${median(values).toFixed(0)} ms, spread ${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms (${values.length} runs)`;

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

/** Milliseconds from `act` until the page holds at least one element matching `selector`; and how many. */
async function timedFirst(page, act, selector) {
  const start = performance.now();
  await act();
  await page.waitForFunction((selector) => document.querySelectorAll(selector).length > 0, selector, { polling: "raf", timeout: 120_000 });
  return performance.now() - start;
}

const HEAVY_COURSES = 8;
const HEAVY_ASSIGNMENTS = 1200;
/** Notes that bring the file to about 20 MB: 2,000 of 10,000 characters. */
const HEAVY_NOTES = 2000;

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
  const require = createRequire(join(WEB_DIR, "package.json"));
  const { default: init } = await import(pathToFileURL(require.resolve("@sqlite.org/sqlite-wasm")).href);
  const sqlite3 = await init();
  const db = new sqlite3.oo1.DB(":memory:", "c");
  const folder = join(WEB_DIR, "../native/migrations");
  const scripts = readdirSync(folder).filter((f) => /^\d{4}_.*\.sql$/.test(f)).sort().slice(0, 3);
  for (const [i, file] of scripts.entries()) {
    db.exec(readFileSync(join(folder, file), "utf8"));
    db.exec(`PRAGMA user_version = ${i + 1}`);
  }
  for (const sql of HEAVY_TERM_SQL.slice(0, 2)) db.exec(sql);
  // The notes table changes in no later step, so the heavy rows can go in before the update.
  db.exec(HEAVY_TERM_SQL[2]);
  const bytes = sqlite3.capi.sqlite3_js_db_export(db);
  db.close();
  return bytes;
}

/** Puts the file under "db:local" in the page's browser store (the page must be on the site's origin). */
async function storeFile(page, bytes) {
  await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const db = await new Promise((done, failed) => {
      const open = indexedDB.open("quillbee", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("kv");
      open.onsuccess = () => done(open.result);
      open.onerror = () => failed(open.error);
    });
    await new Promise((done, failed) => {
      const tx = db.transaction("kv", "readwrite");
      tx.objectStore("kv").put(bytes, "db:local");
      tx.oncomplete = done;
      tx.onerror = () => failed(tx.error);
    });
    db.close();
  }, Buffer.from(bytes).toString("base64"));
}

/** The brotli size of every file of the built interface, and of each page's own chunk. */
function bundleSizes(dir) {
  const walk = (d) => readdirSync(d).flatMap((n) => (statSync(join(d, n)).isDirectory() ? walk(join(d, n)) : [join(d, n)]));
  const sizes = walk(dir).map((file) => [relative(dir, file), brotliCompressSync(readFileSync(file)).length]);
  return { total: sizes.reduce((sum, [, n]) => sum + n, 0), sizes };
}

const PAGES = [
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
      const courses = [];
      const assignments = [];
      try {
        for (let r = 0; r < RUNS; r++) {
          const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
          const page = await context.newPage();
          await page.goto(`${site.origin}/get/`);
          await storeFile(page, file);
          open.push(await timed(page, () => page.goto(`${site.origin}/app`), ".onboarding, nav[aria-label='Main']", 1));
          const start = page.getByRole("button", { name: "Get started" });
          if (await start.count()) await start.click();
          await mainNav(page).waitFor();
          courses.push(await timed(page, () => mainNav(page).getByRole("button", { name: /^Courses\b/ }).click(), ".course-row", HEAVY_COURSES));
          await goHome(page);
          assignments.push(await timedFirst(page, () => mainNav(page).getByRole("button", { name: /^Assignments\b/ }).click(), ".assignment-row"));
          await context.close();
        }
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
          desktopCourses.push(await timed(s.page, () => mainNav(s.page).getByRole("button", { name: /^Courses\b/ }).click(), ".course-row", HEAVY_COURSES));
          await goHome(s.page);
          desktopAssignments.push(await timedFirst(s.page, () => mainNav(s.page).getByRole("button", { name: /^Assignments\b/ }).click(), ".assignment-row"));
        }
      });
      return [
        ["web: open and migrate from IndexedDB (version 3 to 5) until the app shows", open],
        ["web: Courses page", courses],
        ["desktop core: Courses page", desktopCourses],
        ["web: Assignments page (first rows)", assignments],
        ["desktop core: Assignments page (first rows)", desktopAssignments],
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
    for (const [what, values] of await p.run(browser)) console.log(`  ${what}: ${figure(values)}`);
  }
} finally {
  await browser.close();
}
