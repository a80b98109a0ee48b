#!/usr/bin/env node
// Runs the browser tests (tests/browser/*.test.mjs, or the files named) in two groups at once: the
// page tests in headless Chromium several files at a time, each file with its own servers and
// browser, and the tests of the real window one file at a time, since they share the one display
// they run on. Most of either group's time is spent waiting on the programs it drives, so the two
// groups together take about as long as the window tests alone. Each group's report is printed
// whole as it ends; the exit status is non-zero when either group failed. The web edition is built
// once, before either starts, for every file that serves it.
//
//   node scripts/browser-tests.mjs [file ...]      (under a display: npm run test:browser)
import { spawn } from "node:child_process";
import { readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { basename, join } from "node:path";
import { buildWebEdition, PREBUILT_WEB_EDITION } from "../tests/browser/support/static-site.mjs";

const DIR = "tests/browser";
const named = process.argv.slice(2);
const files = named.length ? named : readdirSync(DIR).filter((f) => f.endsWith(".test.mjs")).sort().map((f) => join(DIR, f));
const isWindowTest = (file) => basename(file).startsWith("window");
const isFirefoxTest = (file) => basename(file).startsWith("firefox-");

// A file drives a browser and one or two programs of its own: a core is left for the window group
// and one for the machine.
const PAGE_FILES_AT_ONCE = Math.max(1, Math.min(4, availableParallelism() - 2));

// The files that serve the web edition share one build of it: two builds of the project cannot run
// at once.
const webEdition = buildWebEdition();
const env = { ...process.env, [PREBUILT_WEB_EDITION]: webEdition.dir };

function runGroup(name, list, concurrency) {
  if (list.length === 0) return Promise.resolve({ name, code: 0 });
  return new Promise((done) => {
    const child = spawn(process.execPath, ["--test", `--test-concurrency=${concurrency}`, ...list], { stdio: ["ignore", "pipe", "pipe"], env });
    const chunks = [];
    child.stdout.on("data", (chunk) => chunks.push(chunk));
    child.stderr.on("data", (chunk) => chunks.push(chunk));
    child.on("close", (code, signal) => {
      process.stdout.write(`# browser tests, ${name} (${list.length} files, ${concurrency} at a time)\n${Buffer.concat(chunks).toString("utf8")}`);
      done({ name, code: code ?? (signal ? 1 : 0) });
    });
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
