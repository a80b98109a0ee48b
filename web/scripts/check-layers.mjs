// Fails when a module of the interface imports from a layer above its own, when a feature imports
// another feature, or when code outside the platform seam reaches past its entry point. The layer
// order is written here once; `node scripts/check-layers.mjs [srcDir]` prints every offending import.

import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";

/**
 * Bottom to top. A module may import from its own layer and from the layers below it; a `leaf`
 * imports nothing of the application outside its own folder. Each folder under `features/` is one
 * feature: features share through the layers below them (entity data, engines, shared pieces),
 * never through each other.
 */
export const LAYERS = [
  { name: "lib", dirs: ["lib"], leaf: true, about: "pure helpers (dates, relative times)" },
  { name: "ui", dirs: ["ui", "styles"], leaf: true, about: "the UI kit and the style sheets" },
  { name: "platform", dirs: ["platform"], about: "native bridge and shell facilities, one entry point" },
  { name: "engines", dirs: ["engines"], about: "pure engines several features use (grading, …)" },
  { name: "site", dirs: ["site"], about: "the website's scripts (landing page); only engines and helpers below" },
  { name: "data", dirs: ["data"], about: "database adapter, queries, hooks, autosave, entity data" },
  { name: "cloud", dirs: ["cloud"], about: "the optional account: backend client, sync engine, backend function" },
  { name: "settings", dirs: ["settings"], about: "the settings model and the editors' drafts" },
  { name: "google", dirs: ["google"], about: "the Google Calendar mirror: API client, calendars, runs and their schedule" },
  { name: "context", dirs: ["context"], about: "app context hooks: route, settings, courses, app info…" },
  { name: "shared", dirs: ["shared"], about: "pieces several features show (editors, grade views, …)" },
  { name: "features", dirs: ["features"], about: "one folder per feature; features never import each other" },
  { name: "app", dirs: ["app", "main.tsx"], about: "boot, shell, navigation and the page table" },
];

/** Folders whose inside is reached only through their index module. */
export const ENTRY_POINTS = ["platform"];

/** The test harness may assemble anything; tests themselves keep to their layer, plus the harness. */
export const TEST_SUPPORT = "test";

const SOURCE = /\.(ts|tsx|mts|mjs|js|jsx)$/;
const TEST_FILE = /\.test\.(ts|tsx)$/;

function walk(dir, out = []) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path, out);
    else out.push(path);
  }
  return out;
}

/** The path under src with forward slashes. */
function srcPath(src, file) {
  return relative(src, file).split(sep).join("/");
}

export function layerOf(path) {
  const top = path.split("/")[0];
  const index = LAYERS.findIndex((layer) => layer.dirs.includes(top));
  return index < 0 ? null : { index, layer: LAYERS[index] };
}

function featureOf(path) {
  const parts = path.split("/");
  return parts[0] === "features" && parts.length > 2 ? parts[1] : null;
}

/** The relative module names a file imports, re-exports or loads lazily. */
function importsOf(text) {
  return ts
    .preProcessFile(text, true, true)
    .importedFiles.map((f) => f.fileName)
    .filter((name) => name.startsWith("./") || name.startsWith("../"));
}

/** Every rule a source file breaks, as sentences. */
export function checkLayers(srcDir) {
  const src = resolve(srcDir);
  const problems = [];
  for (const file of walk(src)) {
    const path = srcPath(src, file);
    if (!SOURCE.test(path) || path.startsWith(`${TEST_SUPPORT}/`)) continue;
    const own = layerOf(path);
    if (!own) {
      problems.push(`${path}: its folder is in no layer; add it to LAYERS in scripts/check-layers.mjs`);
      continue;
    }
    const isTest = TEST_FILE.test(path);
    for (const name of importsOf(readFileSync(file, "utf8"))) {
      const target = resolve(dirname(file), name.split("?")[0]);
      const targetPath = srcPath(src, target);
      if (targetPath.startsWith("..")) continue; // outside the interface (the shared migration scripts)
      if (isTest && targetPath.split("/")[0] === TEST_SUPPORT) continue;
      const theirs = layerOf(targetPath);
      const at = `${path}: imports ${name}`;
      if (!theirs) {
        problems.push(`${at}, which is in no layer`);
        continue;
      }
      if (theirs.index > own.index) {
        problems.push(`${at} from the ${theirs.layer.name} layer, above its own (${own.layer.name})`);
        continue;
      }
      const sameFolder = path.split("/")[0] === targetPath.split("/")[0];
      if (own.layer.leaf && !sameFolder && theirs.layer !== own.layer) {
        problems.push(`${at}, but ${own.layer.name} is a leaf and imports nothing of the application`);
        continue;
      }
      const mine = featureOf(path);
      const other = featureOf(targetPath);
      if (own.layer.name === "features" && other !== null && other !== mine) {
        problems.push(`${at}: the ${mine} feature imports the ${other} feature`);
        continue;
      }
      for (const entry of ENTRY_POINTS) {
        const inside = targetPath.startsWith(`${entry}/`) && targetPath !== `${entry}/index`;
        if (inside && !path.startsWith(`${entry}/`)) problems.push(`${at}: reach ${entry} through its index module`);
      }
    }
  }
  return problems;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const srcDir = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), "..", "src");
  const problems = checkLayers(srcDir);
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) {
    console.error(`layer check: ${problems.length} import(s) break the layer order`);
    process.exit(1);
  }
  console.log(`layer check: every import follows ${LAYERS.map((l) => l.name).join(" → ")}`);
}
