#!/usr/bin/env node
// Runs the browser tests (tests/browser/*.test.mjs, or the files named) in three groups at once:
// the page tests in headless Chromium several files at a time, each file with its own servers and
// browser; the web edition's tests in Debian's Firefox ESR (firefox-*.test.mjs, driven over
// WebDriver BiDi); and the tests of the real window one file at a time, since they share the one
// display they run on. Most of each group's time is spent waiting on the programs it drives, so the
// groups together take about as long as the window tests alone. The web edition is built once,
// before either starts, for every file that serves it.
//
// Each group's lines are printed as they come, marked with the group's name, so a log that stops
// shows where. Every test and hook has a time limit (QUILLBEE_BROWSER_TEST_LIMIT_MS, 5 minutes
// unless set): one that does not end fails by its name, and its file's process is ended once its
// tests are done, with the programs it started (see tests/browser/support/program.mjs), so a hang
// costs one test, not the run. The exit status is non-zero when either group failed.
//
//   node scripts/browser-tests.mjs [file ...]      (under a display: npm run test:browser)
import { spawn } from "node:child_process";
import { readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { basename, join } from "node:path";
import { createInterface } from "node:readline";
import { buildWebEdition, PREBUILT_WEB_EDITION } from "../tests/browser/support/static-site.mjs";

const DIR = "tests/browser";
const named = process.argv.slice(2);
const files = named.length ? named : readdirSync(DIR).filter((f) => f.endsWith(".test.mjs")).sort().map((f) => join(DIR, f));
const isWindowTest = (file) => basename(file).startsWith("window");
const isFirefoxTest = (file) => basename(file).startsWith("firefox-");

// How long one test or hook may take.
const TEST_LIMIT_MS = Number(process.env.QUILLBEE_BROWSER_TEST_LIMIT_MS) || 5 * 60_000;

// A file drives a browser and one or two programs of its own: a core is left for the window group
// and one for the machine.
const PAGE_FILES_AT_ONCE = Math.max(1, Math.min(4, availableParallelism() - 2));

// The files that serve the web edition share one build of it: two builds of the project cannot run
// at once.
const webEdition = buildWebEdition();
const env = { ...process.env, [PREBUILT_WEB_EDITION]: webEdition.dir };

function runGroup(name, list, concurrency) {
  if (list.length === 0) return Promise.resolve({ name, code: 0 });
  console.log(`# browser tests, ${name}: ${list.length} files, ${concurrency} at a time`);
  return new Promise((done) => {
    const child = spawn(
      process.execPath,
      [
        "--test",
        `--test-concurrency=${concurrency}`,
        `--test-timeout=${TEST_LIMIT_MS}`,
        // A file whose tests are over ends even when something it started still holds it open.
        "--test-force-exit",
        ...list,
      ],
      { stdio: ["ignore", "pipe", "pipe"], env },
    );
    for (const stream of [child.stdout, child.stderr]) {
      createInterface({ input: stream }).on("line", (line) => console.log(`[${name}] ${line}`));
    }
    child.on("close", (code, signal) => done({ name, code: code ?? (signal ? 1 : 0) }));
  });
}

const results = await Promise.all([
  runGroup("pages in Chromium", files.filter((f) => !isWindowTest(f) && !isFirefoxTest(f)), PAGE_FILES_AT_ONCE),
  runGroup("pages in Firefox", files.filter(isFirefoxTest), 2),
  runGroup("the window", files.filter(isWindowTest), 1),
]);
webEdition.remove();
const failed = results.filter((r) => r.code !== 0);
for (const r of failed) console.log(`# browser tests, ${r.name}: FAILED (exit ${r.code})`);
process.exit(failed.length ? 1 : 0);
