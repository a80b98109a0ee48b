// The browser-test runner's limits: a test that never ends fails by its name within the limit, the
// tests beside it still report, and what the test started ends with its file.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const PROGRAM = pathToFileURL(join(here, "../tests/browser/support/program.mjs")).href;
const { eventually } = await import(PROGRAM);

function run(args, env) {
  // Run as from a terminal, not as a test of this file's runner.
  const { NODE_TEST_CONTEXT: _, ...outside } = process.env;
  return new Promise((done) => {
    const child = spawn(process.execPath, [join(here, "browser-tests.mjs"), ...args], { cwd: join(here, ".."), env: { ...outside, ...env } });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    // Without its limits the runner would wait for ever: this test ends regardless.
    const stop = setTimeout(() => child.kill("SIGKILL"), 60_000);
    child.on("close", (code) => {
      clearTimeout(stop);
      done({ code, output });
    });
  });
}

// Whether a process runs (a zombie waiting for its parent to collect it has ended).
const running = (pid) => {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
};

test("a browser test that never ends fails by its name, and what it started ends with it", async () => {
  const dir = mkdtempSync(join(tmpdir(), "quillbee-runner-"));
  try {
    // A web edition "built already", so that the runner builds none for this.
    mkdirSync(join(dir, "web"));
    writeFileSync(join(dir, "web", "app.html"), "<!doctype html>");
    const pidFile = join(dir, "pid");
    const file = join(dir, "stuck.test.mjs");
    writeFileSync(
      file,
      `import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { test } from "node:test";
import { endWithTestFile } from ${JSON.stringify(PROGRAM)};
test("finishes", () => {});
test("never finishes", () => {
  const child = endWithTestFile(spawn("sleep", ["600"], { stdio: ["ignore", "pipe", "ignore"] }));
  writeFileSync(${JSON.stringify(pidFile)}, String(child.pid));
  return new Promise(() => {});
});
`,
    );
    const { code, output } = await run([file], { QUILLBEE_BROWSER_TEST_LIMIT_MS: "2000", QUILLBEE_TEST_WEB_EDITION: join(dir, "web") });
    assert.notEqual(code, 0, output);
    assert.match(output, /✖ never finishes/, output);
    assert.match(output, /test timed out after 2000ms/, output);
    assert.match(output, /✔ finishes/, output);
    // Each line says which group it comes from.
    assert.match(output, /^\[pages in Chromium\] /m, output);
    const pid = Number(readFileSync(pidFile, "utf8"));
    // It was killed as its file ended; being collected takes a moment.
    await eventually(() => !running(pid), 10_000, "the program the test started to end");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
