#!/usr/bin/env node
// What parts of the application page cost on their own in the bare WebKitGTK window
// (bench/webkit_floor.c --serve), each case launched in a fresh window, the cases in turn:
//
// - the first animation frame of a bare page and of the application's start frame (app.html as
//   built into the program, without its scripts), from the document's start, with the moment its
//   last byte arrived;
// - importing a module that holds only a string of 60 KB, 600 KB and 1.2 MB: what getting a
//   script's bytes through the window's custom scheme into the engine costs before any real parsing;
// - importing React DOM's client build with React and the scheduler (the production files the
//   screens' script is built from), which runs their top level as the screens' script does.
//
// An import starts once the page has loaded and drawn two frames, so start-up's own work is done.
// Prints medians with their spread; asserts nothing. Needs the program built (build/quillbee, whose
// build folder holds the built interface). Runs itself under Xvfb when there is no display.
//
//   node bench/page_costs.mjs [--launches N]
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BUILD_DIR, WEB_DIR } from "../web/tests/browser/support/program.mjs";
import { buildFloor, floorEnv } from "./floor.mjs";

if (!process.env.DISPLAY) {
  const self = spawnSync("xvfb-run", ["-a", "-s", "-screen 0 1400x900x24", process.execPath, ...process.argv.slice(1)], {
    stdio: "inherit",
  });
  process.exit(self.status ?? 1);
}

const at = process.argv.indexOf("--launches");
const LAUNCHES = Math.max(at > 0 ? Number(process.argv[at + 1]) : 7, 5);
const LAUNCH_TIMEOUT_MS = 30_000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const spread = (values) =>
  `median ${median(values).toFixed(1)} ms, spread ${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)} ms over ${values.length} runs`;

const FLOOR = buildFloor();

const appPage = join(BUILD_DIR, "web", "dist", "app.html");
if (!existsSync(appPage)) throw new Error(`${appPage} is missing: build the program first`);

const env = floorEnv();

const dir = mkdtempSync(join(tmpdir(), "quillbee-page-costs-"));

// Reports the first animation frame and the moment the document's last byte arrived (ms from the
// document's start).
const FRAME_REPORT = `<script>requestAnimationFrame(() => {
  const frame = performance.now();
  const [nav] = performance.getEntriesByType("navigation");
  document.title = "report " + frame.toFixed(1) + " " + (nav ? nav.responseEnd : -1).toFixed(1);
});</script>`;

writeFileSync(join(dir, "bare.html"), `<!doctype html><title>bare</title><p>ready</p>${FRAME_REPORT}`);

// The built page without its scripts, showing its frame as a start after one that showed the
// application does; the desktop's font as the window would name it.
const startFrame = readFileSync(appPage, "utf8")
  .replace(/<script type="module"[^>]*><\/script>/g, "")
  .replace(/<link rel="modulepreload"[^>]*>/g, "")
  .replace(
    "<head>",
    `<head><script>document.documentElement.setAttribute("data-start-frame", "shell");document.documentElement.style.setProperty("--desktop-font", "sans-serif");</script>${FRAME_REPORT}`,
  );
writeFileSync(join(dir, "start-frame.html"), startFrame);

/** A page that imports `module` once it has loaded and drawn two frames, and reports how long that took. */
function importPage(name, module) {
  writeFileSync(
    join(dir, `${name}.html`),
    `<!doctype html><title>${name}</title><p>ready</p><script>
addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(async () => {
  const began = performance.now();
  try {
    await import(${JSON.stringify(module)});
    document.title = "report " + (performance.now() - began).toFixed(1);
  } catch (e) {
    document.title = "report failed " + e;
  }
})));
</script>`,
  );
}

for (const kb of [60, 600, 1200]) {
  writeFileSync(join(dir, `string-${kb}.js`), `export const text = "${"x".repeat(kb * 1000)}";\n`);
  importPage(`string-${kb}`, `/string-${kb}.js`);
}

// React, the scheduler and React DOM's client as one module, each CommonJS file wrapped as it is
// (the production builds, as the screens' script holds them), their top level run on import.
const files = {
  scheduler: "scheduler/cjs/scheduler.production.js",
  react: "react/cjs/react.production.js",
  "react-dom": "react-dom/cjs/react-dom.production.js",
  "react-dom/client": "react-dom/cjs/react-dom-client.production.js",
};
const wrapped = Object.entries(files).map(
  ([name, file]) =>
    `${JSON.stringify(name)}: function (module, exports, require) {\n${readFileSync(join(WEB_DIR, "node_modules", file), "utf8")}\n}`,
);
writeFileSync(
  join(dir, "react-dom.js"),
  `const process = { env: { NODE_ENV: "production" } };
const factories = {${wrapped.join(",\n")}};
const cache = {};
function require(name) {
  if (!(name in cache)) {
    const module = { exports: {} };
    cache[name] = module;
    factories[name](module, module.exports, require);
  }
  return cache[name].exports;
}
export const client = require("react-dom/client");
`,
);
importPage("react-dom", "/react-dom.js");

const cases = [
  ["a bare page: its first frame", "bare.html", "frame"],
  ["the application's start frame (app.html without its scripts): its first frame", "start-frame.html", "frame"],
  ["import of a module holding a 60 KB string", "string-60.html", "import"],
  ["import of a module holding a 600 KB string", "string-600.html", "import"],
  ["import of a module holding a 1.2 MB string", "string-1200.html", "import"],
  ["import of React DOM's client with React and the scheduler (running their top level)", "react-dom.html", "import"],
];

/** One launch on `page`: the numbers of its report. */
function launch(page) {
  const run = spawnSync(FLOOR, ["--serve", dir, page], { encoding: "utf8", env, timeout: LAUNCH_TIMEOUT_MS });
  const report = (run.stdout ?? "").split("\n").find((line) => line.startsWith("report "));
  if (run.status !== 0 || !report) throw new Error(`the bare window did not report on ${page}: ${run.stderr}`);
  const words = report.split(" ").slice(1);
  if (words[0] === "failed") throw new Error(`${page}: ${words.join(" ")}`);
  return words.map(Number);
}

try {
  const figures = cases.map(() => []);
  launch("bare.html"); // the first launch after a build also loads the libraries from disk
  for (let round = 0; round < LAUNCHES; round++) cases.forEach(([, page], i) => figures[i].push(launch(page)));
  console.log(`the bare WebKitGTK window (bench/webkit_floor.c --serve), ${LAUNCHES} launches of each page, in turn:`);
  cases.forEach(([what, , kind], i) => {
    console.log(`  ${what}`);
    if (kind === "frame") {
      console.log(`    first frame from the document's start     ${spread(figures[i].map((f) => f[0]))}`);
      console.log(`    the document's last byte arrived          ${spread(figures[i].map((f) => f[1]))}`);
    } else {
      console.log(`    from the import to its module's end        ${spread(figures[i].map((f) => f[0]))}`);
    }
  });
} finally {
  rmSync(dir, { recursive: true, force: true });
}
